// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Waiting for the retrace on a clock that wakes late, as a real one does.
#include "services/palette.h"
#include "test_host.h"

namespace {

// Every wait ends `late_us` after the moment asked for.
class LateHost : public TestHost {
 public:
  uint64_t late_us = 0;
  int waits = 0;
  void WaitUntil(uint64_t us) override {
    if (++waits > 10000) {  // a retrace wait that never ends
      ADD_FAILURE() << "the retrace wait does not end";
      throw std::runtime_error("endless retrace wait");
    }
    TestHost::WaitUntil(us + late_us);
  }
};

class RetraceWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::AttachHost(&host);
    pc::ResetMachine();
  }
  void TearDown() override { pc::AttachHost(nullptr); }
  LateHost host;
};

TEST_F(RetraceWaitTest, EachWaitEndsAtTheNextRetraceHoweverLateTheClockWakes) {
  for (const uint64_t late : {0, 30, 63, 64, 100, 2000, 13000}) {
    host.late_us = late;
    host.trace.clear();
    for (int wait = 0; wait < 5; ++wait) {
      const uint64_t frame_before = pc::FrameAt(host.now_us);
      WaitRetrace();
      // The retrace waited for is the next one: never a later frame than a
      // late wake-up itself explains.
      EXPECT_EQ(pc::FrameAt(host.now_us - late), frame_before + 1) << "late by " << late << " us";
    }
    EXPECT_EQ(host.Count("vsync"), 5) << "late by " << late << " us";
  }
}

TEST_F(RetraceWaitTest, AnExactClockEndsEachWaitAtTheEndOfTheRetrace) {
  for (int wait = 0; wait < 3; ++wait) {
    WaitRetrace();
    EXPECT_EQ(host.now_us, pc::RetraceEndUs(pc::FrameAt(host.now_us)));
  }
}

// The timer interrupt can fall between any two polls (on an audio thread, at
// any moment): a tick at each poll whose handler writes the FM chip, as the
// music's does. Its port writes are not the program's.
class TickAtEveryPollHost : public TestHost {
 public:
  void Poll() override { pc::RunTimerTick(); }
};

bool WriteFmAtTick() {
  pc::Out(pc::kFmAddress, 0x20);
  pc::Out(pc::kFmData, 0x01);
  return true;
}

TEST(RetraceSpinTest, TheTimerTicksPortWritesDoNotBreakTheSpinOn3DAh) {
  TickAtEveryPollHost host;
  pc::AttachHost(&host);
  pc::ResetMachine();
  pc::SetTickHandler(&WriteFmAtTick);
  host.now_us = pc::RetraceEndUs(3) + 100;  // between two retraces: bit 3 clear
  EXPECT_EQ(pc::In(pc::kInputStatus) & pc::kRetraceBit, 0);
  // The second read in a row would find the bit unchanged: it waits for the
  // next retrace, tick or no tick in between.
  EXPECT_EQ(pc::In(pc::kInputStatus) & pc::kRetraceBit, pc::kRetraceBit);
  EXPECT_EQ(host.now_us, pc::RetraceStartUs(4));
  pc::SetTickHandler(nullptr);
  pc::AttachHost(nullptr);
}

}  // namespace
