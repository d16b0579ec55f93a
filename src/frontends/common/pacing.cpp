// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/pacing.h"

#include <algorithm>

#include "platform/host.h"

namespace {

// The first retrace that starts at or after `us`.
uint64_t FirstFrameFrom(uint64_t us) {
  const uint64_t n = pc::FrameAt(us);
  return pc::RetraceStartUs(n) >= us ? n : n + 1;
}

}  // namespace

bool PresentAllowed(const PresentPacer& pacer, uint64_t now_us) {
  const uint64_t frame = pc::FrameAt(now_us);
  if (pacer.presented && frame == pacer.last_frame) return false;
  return pc::RetraceStartUs(frame) >= pacer.slot_us;
}

void NotePresent(PresentPacer& pacer, uint64_t now_us, uint64_t interval_us) {
  const uint64_t frame = pc::FrameAt(now_us);
  const uint64_t retrace_us = pc::RetraceStartUs(frame);
  // One display frame after the last slot, so that a 60 Hz display gets 60 of
  // the 70 retraces a second; never before this retrace, so that a slot left
  // behind by a quiet spell does not bring a burst of presents.
  pacer.slot_us = pacer.presented ? std::max(pacer.slot_us + interval_us, retrace_us) : retrace_us + interval_us;
  pacer.last_frame = frame;
  pacer.presented = true;
}

uint64_t NextPresentUs(const PresentPacer& pacer, uint64_t now_us) {
  uint64_t frame = FirstFrameFrom(pacer.slot_us);
  if (pacer.presented) frame = std::max(frame, pacer.last_frame + 1);
  frame = std::max(frame, pc::FrameAt(now_us));
  return std::max(pc::RetraceStartUs(frame), now_us);
}
