// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The program on the Linux console (TERM=linux) in a pseudo-terminal: it sets
// the console's sixteen colours with the console's own palette escape while it
// runs, and gives the palette back (ESC ] R) after the last of them on every
// way out: the magazine's own end, SIGTERM and a crash.
#include <gtest/gtest.h>

#include <string>

#include "pty_run.h"

namespace {

// The Linux console: it answers only the primary device attributes.
class ConsoleRun : public PtyRun {
 public:
  ConsoleRun() : PtyRun({{"TERM", "linux"}}, {{"\x1b[c", "\x1b[?6c"}}) {}
};

// The palette is back after the last palette entry the program set.
void ExpectPaletteGivenBack(const std::string& output) {
  const size_t last_entry = output.rfind("\x1b]P");
  ASSERT_NE(last_entry, std::string::npos) << "no palette entry was ever set";
  const size_t reset = output.rfind("\x1b]R");
  ASSERT_NE(reset, std::string::npos) << "the palette was not given back";
  EXPECT_GT(reset, last_entry);
  // Only the console's own escapes: no 256 or 24-bit colours.
  EXPECT_EQ(output.find("38;2;"), std::string::npos);
  EXPECT_EQ(output.find("38;5;"), std::string::npos);
}

TEST(TerminalConsole, ThePaletteComesBackWhenTheMagazineEnds) {
  ConsoleRun run;
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.ReadUntil("edited", 240)) << "the title screen never came";
  // The intro faded the picture through the palette: many entries were set.
  size_t entries = 0;
  for (size_t at = 0; (at = run.output.find("\x1b]P", at)) != std::string::npos; ++at) ++entries;
  EXPECT_GT(entries, 64u * 4);
  run.Type(" ");
  ASSERT_TRUE(run.ReadUntil("Editorial", 120)) << "the main menu never came";
  run.Type("\x1b");
  EXPECT_EQ(run.Finish(), 0);
  ExpectPaletteGivenBack(run.output);
  // The closing page is written after the palette came back, in its colours.
  EXPECT_GT(run.output.rfind("\r\n"), run.output.rfind("\x1b]R"));
}

// A signal a second and a half into the intro; the exit status it gives.
int EndBySignal(int signal_number, std::string& output) {
  ConsoleRun run;
  EXPECT_TRUE(run.Started());
  EXPECT_TRUE(run.ReadUntil("\x1b]P", 120)) << "no palette entry was set";
  run.ReadUntil("\x01not yet\x01", 1.5);
  run.Signal(signal_number);
  const int status = run.Finish();
  output = run.output;
  return status;
}

TEST(TerminalConsole, ThePaletteComesBackOnSigterm) {
  std::string output;
  EndBySignal(SIGTERM, output);
  ExpectPaletteGivenBack(output);
}

TEST(TerminalConsole, ThePaletteComesBackOnACrash) {
  std::string output;
  EXPECT_NE(EndBySignal(SIGSEGV, output), 0);
  ExpectPaletteGivenBack(output);
}

}  // namespace
