// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The terminal front-end in a pseudo-terminal that plays an xterm-like
// terminal: what it writes around its frames and on its ways out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pty_run.h"

namespace {

const std::vector<std::pair<std::string, std::string>> kTrueColourTerminal = {
    {"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}};
const std::vector<std::pair<std::string, std::string>> kAnswersAttributes = {{"\x1b[c", "\x1b[?62;22c"}};

// Synchronised updates: each opened once and closed once, in turn, with the
// last one closed before the terminal is given back, and nothing after that.
void ExpectUpdatesInTurn(const std::string& output) {
  const std::string open = "\x1b[?2026h", close = "\x1b[?2026l";
  bool inside = false;
  size_t updates = 0;
  for (size_t at = output.find("\x1b[?2026"); at != std::string::npos; at = output.find("\x1b[?2026", at + 1)) {
    const bool opens = output.compare(at, open.size(), open) == 0;
    ASSERT_TRUE(opens || output.compare(at, close.size(), close) == 0) << "a stray mode 2026 at byte " << at;
    ASSERT_NE(opens, inside) << (opens ? "an update opened inside another" : "an update closed twice") << " at byte " << at;
    inside = opens;
    updates += opens;
  }
  EXPECT_FALSE(inside) << "an update was left open";
  EXPECT_GT(updates, 10u);
  const size_t leave = output.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos) << "the alternate screen was not left";
  EXPECT_EQ(output.find("\x1b[?2026", leave), std::string::npos) << "an update after the terminal was given back";
}

TEST(TerminalPty, SynchronisedUpdatesHoldEachFrameOnlyAndEndOnceAtTheExit) {
  PtyRun run(kTrueColourTerminal, kAnswersAttributes);
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.ReadUntil("edited", 240)) << "the title screen never came";
  run.Type(" ");
  ASSERT_TRUE(run.ReadUntil("Editorial", 120)) << "the main menu never came";
  run.Type("\x1b");
  EXPECT_EQ(run.Finish(), 0);
  ExpectUpdatesInTurn(run.output);
}

TEST(TerminalPty, SynchronisedUpdatesEndOnceOnASignalInTheMiddleOfTheIntro) {
  PtyRun run(kTrueColourTerminal, kAnswersAttributes);
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.ReadUntil("\x1b[?2026l", 120)) << "no frame came";
  run.ReadUntil("\x01not yet\x01", 1.5);
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Finish(), 143);
  ExpectUpdatesInTurn(run.output);
}

// A terminal that answers nothing keeps the program waiting for its answers
// a moment: where the environment alone decides the colours (the answers could
// only change how pictures show), the first frame is drawn before that wait;
// elsewhere it waits for what the answers say of the colours.
TEST(TerminalPty, ATerminalThatAnswersNothingShowsTheFirstFrameBeforeTheWaitWhereItCan) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> environment;
    bool frame_first;
  };
  const Case cases[] = {{kTrueColourTerminal, true}, {{{"TERM", "xterm"}}, false}};
  for (const Case& c : cases) {
    PtyRun run(c.environment, {});
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.ReadUntil("edited", 240)) << "the title screen never came";
    const size_t asked = run.output.find("\x1b[c");
    const size_t cleared = run.output.find("\x1b[2J");
    ASSERT_NE(asked, std::string::npos);
    ASSERT_NE(cleared, std::string::npos);
    EXPECT_EQ(cleared < asked, c.frame_first) << c.environment[0].second;
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Finish(), 143);
  }
}

// A terminal's own session, as forkpty makes it, has no shell with job
// control to take a stopped job: Ctrl+Z gives the terminal back as a stop
// does, and since nothing stops the process, it takes the terminal again at
// once and draws its screen anew; the magazine never sees the key.
TEST(TerminalPty, CtrlZWithNoJobControlGivesTheTerminalBackAndTakesItAgain) {
  char folder[] = "/tmp/gvh-pty-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string trace = std::string(folder) + "/trace";
  PtyRun run(kTrueColourTerminal, kAnswersAttributes, 80, 25, {"--terminal", "--mute", "--trace=" + trace});
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.ReadUntil("edited", 240)) << "the title screen never came";
  run.Type(" ");
  ASSERT_TRUE(run.ReadUntil("Editorial", 120)) << "the main menu never came";
  const size_t before = run.output.size();
  run.Type("\x1a");
  ASSERT_TRUE(run.ReadUntil("\x1b[?1049l", 120, before)) << "Ctrl+Z did not give the terminal back";
  const size_t given_back = run.output.find("\x1b[?1049l", before);
  ASSERT_TRUE(run.ReadUntil("\x1b[?1049h", 120, given_back)) << "the terminal was not taken again";
  const size_t taken = run.output.find("\x1b[?1049h", given_back);
  ASSERT_TRUE(run.ReadUntil("Editorial", 120, taken)) << "the menu was not drawn anew";
  // The same with kitty's form of the key.
  const size_t again = run.output.size();
  run.Type("\x1b[122;5u");
  ASSERT_TRUE(run.ReadUntil("\x1b[?1049l", 120, again)) << "CSI 122;5u did not give the terminal back";
  ASSERT_TRUE(run.ReadUntil("Editorial", 120, run.output.find("\x1b[?1049l", again)));
  run.Type("\x1b");
  EXPECT_EQ(run.Finish(), 0);
  std::ifstream file(trace);
  const std::string events((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(events.find(" key 27 1\n"), std::string::npos) << "the Escape after them did not arrive";
  EXPECT_EQ(events.find(" key 26 44\n"), std::string::npos) << "Ctrl+Z reached the magazine";
  std::filesystem::remove_all(folder);
}

}  // namespace
