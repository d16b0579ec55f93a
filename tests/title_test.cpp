// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The runners and the title screen's curtain.
#include "presentation/title.h"

#include "services/console.h"
#include "test_host.h"

namespace {

class RunnerTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    InitConsole();
    InitRunners();
    // Park every runner on row 25 behind a rule, so only the ones a test sets show.
    for (int column = 1; column <= 80; ++column) pc::TextPage()[(24 * 80 + column - 1) * 2] = 196;
    for (Runner& r : Runners) r = Runner{1, 2, 25, 1, 7};
  }
  void NextTick() { host.WaitUntil(pc::TickTimeUs(host.ticks_run + 1)); }
};

TEST_F(RunnerTest, InitGivesStartValuesInTheirRanges) {
  InitRunners();
  int light = 0;
  for (const Runner& r : Runners) {
    EXPECT_GE(r.Column, 10);
    EXPECT_LE(r.Column, 79);
    EXPECT_GE(r.Row, 13);
    EXPECT_LE(r.Row, 25);
    EXPECT_TRUE(r.Speed == 1 || r.Speed == 2);
    EXPECT_EQ(r.PreviousColumn, r.Column - r.Speed);
    EXPECT_TRUE(r.Colour == 7 || r.Colour == 8 || r.Colour == 15);
    light += r.Colour == 7;
  }
  EXPECT_EQ(LastTick, static_cast<int32_t>(pc::BiosTickCount()));
  EXPECT_GT(light, 0);
}

TEST_F(RunnerTest, MovesOncePerTickWithoutCatchingUp) {
  Runners[0] = Runner{3, 4, 14, 1, 15};
  RunnerStep();  // no tick has passed since InitRunners
  EXPECT_EQ(Runners[0].Column, 4);
  NextTick();
  RunnerStep();
  RunnerStep();
  RunnerStep();
  EXPECT_EQ(Runners[0].Column, 5);
  EXPECT_EQ(Char(5, 14), '_');
  EXPECT_EQ(Attr(5, 14), 0x0F);
  host.WaitUntil(host.now_us + 10 * 1000000);  // an article was open for ten seconds
  RunnerStep();
  EXPECT_EQ(Runners[0].Column, 6);  // one step, not 182
  EXPECT_EQ(Char(5, 14), '_');       // two underscores show once it moved twice
  EXPECT_EQ(Char(6, 14), '_');
  NextTick();
  RunnerStep();
  EXPECT_EQ(Char(5, 14), ' ');
  EXPECT_EQ(Attr(5, 14), 0x07);  // background 0, the foreground last set
}

TEST_F(RunnerTest, LeavesTheAttributeAsItFoundIt) {
  Runners[0] = Runner{3, 4, 14, 1, 15};
  TextAttribute = 0x4F;
  NextTick();
  RunnerStep();
  EXPECT_EQ(TextAttribute, 0x4F);
  EXPECT_EQ(Attr(5, 14), 0x0F);
}

TEST_F(RunnerTest, WrapsAfterColumn80) {
  struct Case { int16_t column, speed, next; };
  for (const Case c : {Case{80, 1, 1}, Case{80, 2, 2}, Case{79, 2, 1}, Case{78, 2, 80}}) {
    Runners[0] = Runner{static_cast<int16_t>(c.column - c.speed), c.column, 15, c.speed, 7};
    NextTick();
    RunnerStep();
    EXPECT_EQ(Runners[0].Column, c.next) << c.column << " " << c.speed;
  }
}

TEST_F(RunnerTest, DrawsOnlyOnSpacesAndErasesOnlyUnderscores) {
  pc::TextPage()[(15 * 80 + 5) * 2] = 'G';   // column 6, row 16
  pc::TextPage()[(15 * 80 + 4) * 2] = '\xFF'; // column 5: a menu label's blank
  Runners[0] = Runner{3, 4, 16, 1, 7};
  for (int i = 0; i < 4; ++i) {
    NextTick();
    RunnerStep();
  }
  EXPECT_EQ(Char(5, 16), 255);
  EXPECT_EQ(Char(6, 16), 'G');
  EXPECT_EQ(Char(7, 16), '_');
  EXPECT_EQ(Char(8, 16), '_');
  // Row 25 holds no space: its runners never show.
  for (int column = 1; column <= 80; ++column) ASSERT_EQ(Char(column, 25), 196);
}

TEST_F(RunnerTest, ARunnerErasesTheOtherOnesUnderscoreAtItsPreviousColumn) {
  Runners[0] = Runner{9, 10, 17, 1, 7};
  Runners[1] = Runner{8, 9, 17, 1, 15};
  NextTick();
  RunnerStep();  // runner 1 draws 11; runner 2 draws 10
  EXPECT_EQ(Char(10, 17), '_');
  NextTick();
  RunnerStep();  // runner 1 erases 10 (runner 2's), draws 12; runner 2 erases 9, draws 11
  EXPECT_EQ(Char(10, 17), ' ');
  EXPECT_EQ(Char(11, 17), '_');
  EXPECT_EQ(Char(12, 17), '_');
}

TEST_F(RunnerTest, NothingMovesWhileTheCountIsBelowLastTickAfterMidnight) {
  pc::SetStartTimeOfDay(23 * 3600 + 59 * 60 + 59);
  host.now_us = 0;
  host.ticks_run = 0;
  Runners[0] = Runner{3, 4, 14, 1, 7};
  RunnerStep();  // a second before midnight: moves, LastTick near 1 573 040
  EXPECT_EQ(Runners[0].Column, 5);
  host.WaitUntil(3 * 1000000);  // midnight has passed: the count restarts at 0
  EXPECT_LT(pc::BiosTickCount(), 40u);
  for (int i = 0; i < 20; ++i) {
    NextTick();
    RunnerStep();
  }
  EXPECT_EQ(Runners[0].Column, 5);  // below LastTick, nothing moves
  LastTick = static_cast<int32_t>(pc::BiosTickCount()) - 1;  // as a day later, past it again
  RunnerStep();
  EXPECT_EQ(Runners[0].Column, 6);
}

}  // namespace

namespace {

class TitleScreenTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    InitConsole();
    InitRunners();
  }
};

TEST_F(TitleScreenTest, AKeyEndsTheWaitAndBothBytesAreDrained) {
  Type({{0, 0x48}, {'x', 0x2D}});  // an extended key and a letter, pressed during the intro
  RunTitleScreen();
  EXPECT_FALSE(KeyWaiting());
  // The sweep: 80 retraces, then the three 200 ms pauses, then the 14 frame steps.
  std::vector<std::string> shape;
  for (const std::string& e : host.trace) {
    if (e == "vsync" || e.rfind("pause", 0) == 0) shape.push_back(e);
  }
  ASSERT_EQ(shape.size(), 80u + 3u + 14u);
  for (size_t i = 0; i < 80; ++i) ASSERT_EQ(shape[i], "vsync") << i;
  EXPECT_EQ(shape[80], "pause 200");
  EXPECT_EQ(shape[81], "pause 200");
  EXPECT_EQ(shape[82], "pause 200");
  for (size_t i = 83; i < shape.size(); ++i) ASSERT_EQ(shape[i], "vsync") << i;
  EXPECT_EQ(host.trace[0], "key 0 72");
  EXPECT_EQ(host.trace[1], "key 120 45");
  // Rows 13 to 24 blank in 07h but for the main menu frame at columns 1 to 30, rows 13 to 21.
  EXPECT_EQ(Char(1, 13), 218);
  EXPECT_EQ(Char(30, 21), 217);
  for (int row = 13; row <= 24; ++row) {
    for (int column = 31; column <= 80; ++column) {
      ASSERT_TRUE(Char(column, row) == ' ' || Char(column, row) == '_') << column << "," << row;
    }
  }
  EXPECT_EQ(Attr(50, 23) & 0xF0, 0);
  EXPECT_EQ(TextAttribute & 0xF0, 0);
}

TEST_F(TitleScreenTest, KeysTypedDuringTheCurtainStayForTheMenu) {
  struct CurtainHost : TestHost {
    int waits = 0;
    void WaitUntil(uint64_t us) override {
      if (++waits == 20) pc::PushKey({13, 0x1C});  // Enter, mid-sweep
      TestHost::WaitUntil(us);
    }
  } curtain;
  pc::AttachHost(&curtain);
  pc::PushKey({' ', 0x39});
  RunTitleScreen();
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyByte(), 13);
}

}  // namespace
