// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/pacing.h"

#include <gtest/gtest.h>

#include "platform/host.h"

namespace {

struct Paced {
  int presents = 0;
  uint64_t worst_after_retrace_us = 0;  // how long after its retrace's start a present came
  bool two_in_one_retrace = false;
};

// A host that always has a change to show: it wakes when the pacer says, a
// little late as a real clock does, and presents when allowed.
Paced Simulate(uint64_t interval_us, uint64_t from_us, uint64_t to_us) {
  PresentPacer pacer;
  Paced run;
  uint64_t now = from_us, last_frame = UINT64_MAX;
  for (uint64_t wake = 0; now < to_us; ++wake) {
    if (PresentAllowed(pacer, now)) {
      const uint64_t frame = pc::FrameAt(now);
      run.two_in_one_retrace |= frame == last_frame;
      run.worst_after_retrace_us = std::max(run.worst_after_retrace_us, now - pc::RetraceStartUs(frame));
      last_frame = frame;
      NotePresent(pacer, now, interval_us);
      ++run.presents;
    }
    const uint64_t next = NextPresentUs(pacer, now);
    now = std::max(next, now + 1) + (wake * 7919) % 600;  // up to 0.6 ms late
  }
  return run;
}

TEST(WindowPacingTest, FramesComeAtTheRetraceRateOrTheDisplaysWhenSlower) {
  struct Case {
    const char* display;
    uint64_t interval_us;
    int want;  // presents in 10 s
  };
  for (const Case& c : {Case{"70 Hz or faster", 14268, 701}, Case{"60 Hz", 16667, 600},
                        Case{"50 Hz", 20000, 500}, Case{"30 Hz", 33333, 300}}) {
    const Paced run = Simulate(c.interval_us, 0, 10000000);
    EXPECT_NEAR(run.presents, c.want, 3) << c.display;
    EXPECT_FALSE(run.two_in_one_retrace) << c.display;
    // Presents fall at a retrace's start (plus the clock's lateness), never mid-frame.
    EXPECT_LT(run.worst_after_retrace_us, 1000u) << c.display;
  }
}

TEST(WindowPacingTest, AfterAQuietSpellAChangeShowsAtOnceThenOnePerRetrace) {
  PresentPacer pacer;
  NotePresent(pacer, 1000, 16667);
  const uint64_t later = 5000000 + 3000;  // 5 s on, inside a frame
  EXPECT_EQ(NextPresentUs(pacer, later), later);
  EXPECT_TRUE(PresentAllowed(pacer, later));
  NotePresent(pacer, later, 16667);
  EXPECT_FALSE(PresentAllowed(pacer, later + 100));  // the same retrace
  EXPECT_GE(NextPresentUs(pacer, later + 100), pc::RetraceStartUs(pc::FrameAt(later) + 1));
}

}  // namespace
