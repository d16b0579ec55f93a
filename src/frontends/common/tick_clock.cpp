// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/tick_clock.h"

#include "platform/fm_chip.h"
#include "platform/host.h"

// Turns tick counts into audio frames, rounding down once at the end, and rations the ticks of a
// late clock.
uint64_t TickFrame(uint64_t n) {
  return n * pc::kPitCountsPerTick * pc::kFmSampleRate / pc::kPitHz;
}

uint64_t TakeDueTicks(uint64_t& reached, uint64_t due) {
  if (due <= reached) return 0;
  const uint64_t run = due - reached > kMaxCatchUpTicks ? kMaxCatchUpTicks : due - reached;
  // Passes the dropped ticks too: from 10 to 20, 4 run and 6 are lost.
  reached = due;
  return run;
}
