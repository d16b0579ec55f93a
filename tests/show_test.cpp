// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The whole show through the headless front-end: the title screen and its
// runners, the curtain, and the exit.
#include <cstring>

#include "content/screens.h"
#include "headless_run.h"

namespace {

uint8_t StoredChar(const uint8_t* screen, int column, int row) {
  return screen[kTextScreenHeaderBytes + ((row - 1) * 80 + column - 1) * 2];
}
uint8_t StoredAttr(const uint8_t* screen, int column, int row) {
  return screen[kTextScreenHeaderBytes + ((row - 1) * 80 + column - 1) * 2 + 1];
}

// The events after the `n`th from the end that matches, with times relative to it.
std::vector<std::string> EventsFromLast(const HeadlessResult& run, const std::string& event) {
  size_t at = run.trace.size();
  for (size_t i = run.trace.size(); i-- > 0;) {
    if (run.trace[i].substr(run.trace[i].find(' ') + 1) == event) {
      at = i;
      break;
    }
  }
  std::vector<std::string> out;
  if (at == run.trace.size()) return out;
  const uint64_t t0 = std::stoull(run.trace[at]);
  for (size_t i = at; i < run.trace.size(); ++i) {
    const std::string& line = run.trace[i];
    out.push_back(std::to_string(std::stoull(line) - t0) + line.substr(line.find(' ')));
  }
  return out;
}

TEST(TitleScreen, StandsAsStoredWhileRunnersCrossItsBlankCells) {
  const HeadlessResult run = RunHeadless("idle\nsnap title\nrun 3000\nsnap runners\nkey ESC\nidle\nkey ESC\n");
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  const Snapshot title = run.Snap("title");
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (row >= 13 && row <= 24 && title.Char(column, row) == '_') continue;  // a runner
      ASSERT_EQ(title.Char(column, row), StoredChar(TitleScreen, column, row)) << column << "," << row;
      ASSERT_EQ(title.Attr(column, row), StoredAttr(TitleScreen, column, row)) << column << "," << row;
    }
  }
  EXPECT_FALSE(title.cursor_visible);
  const Snapshot later = run.Snap("runners");
  int underscores = 0;
  for (int row = 13; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (later.Char(column, row) == '_') {
        ++underscores;
        EXPECT_EQ(StoredChar(TitleScreen, column, row), ' ') << "a runner over text at " << column << "," << row;
      } else {
        ASSERT_EQ(later.Char(column, row), StoredChar(TitleScreen, column, row)) << column << "," << row;
      }
    }
  }
  EXPECT_GT(underscores, 0);
  EXPECT_EQ(later.Text(25), title.Text(25));  // the rule: no runner shows there
  for (int row = 1; row <= 12; ++row) EXPECT_EQ(later.Text(row), title.Text(row));
}

TEST(TitleScreen, TheFirstRunnerStepAfterTheIntroMovesAtOnceAndMidnightStopsThem) {
  // The intro takes about 14 s; at 23:59:50 the title screen appears after midnight.
  for (const char* clock : {"--clock=12:00:00", "--clock=23:59:50"}) {
    const HeadlessResult run = RunHeadless("idle\nsnap title\nrun 2000\nsnap later\nkey ESC\nidle\nkey ESC\n", {clock});
    ASSERT_EQ(run.status, 0) << clock;
    const Snapshot title = run.Snap("title");
    const Snapshot later = run.Snap("later");
    int at_title = 0, at_later = 0;
    for (int row = 13; row <= 24; ++row) {
      for (int column = 1; column <= 80; ++column) {
        at_title += title.Char(column, row) == '_';
        at_later += later.Char(column, row) == '_';
      }
    }
    if (std::string(clock) == "--clock=12:00:00") {
      EXPECT_GT(at_title, 0) << "the runners moved as soon as the title stood";
      EXPECT_GT(at_later, 0);
    } else {
      // LastTick was taken just before midnight; after it the count stays below.
      EXPECT_EQ(at_title, 0) << clock;
      EXPECT_EQ(at_later, 0) << clock;
    }
  }
}

TEST(TitleScreen, AKeyInTheIntroEndsTheWaitAndKeysInTheCurtainReachTheMenu) {
  // SPACE during the intro; DOWN DOWN typed 300 ms into the curtain's sweep.
  const HeadlessResult run = RunHeadless("key SPACE\nrun 14500\nkey DOWN DOWN\nidle\nsnap menu\nkey ESC\n");
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  const Snapshot menu = run.Snap("menu");
  EXPECT_EQ(menu.Attr(2, 16), 0x4F);  // entry 3 lit: both keys reached the menu
  // The title did not wait: the curtain's first retrace follows the title's fade-in at once.
  const std::vector<std::string> events = run.Events();
  size_t space = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i] == "key 32 57") space = i;
  }
  ASSERT_GT(space, 0u);
  EXPECT_EQ(events[space - 1], "palette");  // the last step of the title's fade-in
  // The curtain: 80 retraces, three pauses, 14 frame steps.
  size_t i = space + 1;
  for (int k = 0; k < 80; ++k, ++i) ASSERT_EQ(events[i], "vsync") << k;
  EXPECT_EQ(events[i++], "pause 200");
  EXPECT_EQ(events[i++], "pause 200");
  EXPECT_EQ(events[i++], "pause 200");
  for (int k = 0; k < 14; ++k, ++i) ASSERT_EQ(events[i], "vsync") << k;
  // The main menu frame stands at columns 1 to 30, rows 13 to 21.
  EXPECT_EQ(menu.Char(1, 13), 218);
  EXPECT_EQ(menu.Char(30, 13), 191);
  EXPECT_EQ(menu.Char(1, 21), 192);
  EXPECT_EQ(menu.Char(30, 21), 217);
}

TEST(Exit, EscapeAndTheLastEntryLeaveTheSameWayOntoTheClosingScreen) {
  const HeadlessResult by_escape = RunHeadless(kToMainMenu + "key ESC\n");
  const HeadlessResult by_entry = RunHeadless(kToMainMenu + "key DOWN DOWN DOWN DOWN DOWN DOWN\nidle\nkey ENTER\n");
  ASSERT_EQ(by_escape.status, 0) << by_escape.stderr_text;
  ASSERT_EQ(by_entry.status, 0) << by_entry.stderr_text;
  const std::vector<std::string> a = EventsFromLast(by_escape, "music-fade");
  const std::vector<std::string> b = EventsFromLast(by_entry, "music-fade");
  EXPECT_EQ(a, b);
  // 13 + 9 retraces, the second's pause, 64 levels with 1 ms pauses, 64 levels.
  std::vector<std::string> shape;
  for (const std::string& line : a) {
    const std::string e = line.substr(line.find(' ') + 1);
    if (e == "vsync" || e == "palette" || e.rfind("pause", 0) == 0 || e.rfind("music", 0) == 0 ||
        e.rfind("exit", 0) == 0) {
      shape.push_back(e);
    }
  }
  std::vector<std::string> want = {"music-fade"};
  for (int k = 0; k < 22; ++k) want.push_back("vsync");
  want.push_back("pause 1000");
  for (int k = 0; k < 64; ++k) want.insert(want.end(), {"vsync", "palette", "pause 1"});
  for (int k = 0; k < 64; ++k) want.insert(want.end(), {"vsync", "palette"});
  want.insert(want.end(), {"music-stop", "exit 0"});
  EXPECT_EQ(shape, want);

  const Snapshot final = by_escape.Snap("final");
  EXPECT_EQ(final.mode, "3");
  EXPECT_TRUE(final.cursor_visible);
  EXPECT_EQ(final.cursor_column, 1);
  EXPECT_EQ(final.cursor_row, 24);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(final.Char(column, row), StoredChar(ClosingScreen, column, row)) << column << "," << row;
      ASSERT_EQ(final.Attr(column, row), StoredAttr(ClosingScreen, column, row)) << column << "," << row;
    }
  }
  EXPECT_EQ(final.dac[7], (std::array<int, 3>{42, 42, 42}));  // back at full brightness
}

TEST(Exit, TheScrollLeavesTheMenuScreensTopAtRows5To16) {
  // 13 lines down and 9 back up take 22 retraces; then a second of stillness.
  const HeadlessResult run = RunHeadless(kToMainMenu + "snap menu\nkey ESC\nrun 500\nsnap dropped\n");
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  const Snapshot menu = run.Snap("menu");
  const Snapshot dropped = run.Snap("dropped");
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(dropped.Text(row), std::string(80, ' ')) << row;
  for (int row = 5; row <= 16; ++row) EXPECT_EQ(dropped.Text(row), menu.Text(row - 4)) << row;
  for (int row = 17; row <= 25; ++row) {
    EXPECT_EQ(dropped.Text(row), std::string(80, ' ')) << row;
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(dropped.Attr(column, row), 0) << row;
  }
}

}  // namespace
