// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The program in a pseudo-terminal that plays a terminal whose palette it
// sets: the Linux console (TERM=linux), with the console's own palette escape
// (ESC ] P), and an xterm that takes no 24-bit colours but tells its palette
// entries, with OSC 4. While it runs it sets the sixteen colours, so that the
// fades fade the palette, and it gives the palette back (ESC ] R, OSC 104)
// after the last of them on every way out: the magazine's own end, SIGTERM and a crash.
#include <gtest/gtest.h>

#include <string>

#include "pty_run.h"

namespace {

struct PaletteTerminal {
  const char* name;
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<std::pair<std::string, std::string>> replies;
  const char* entry;  // what setting the first entry starts with
  const char* reset;  // what gives the palette back
};

// The Linux console answers only the primary device attributes; the xterm
// answers for its palette entries and reads a 24-bit colour back as the
// nearest of its 256 (xterm with directColor off).
const PaletteTerminal kTerminals[] = {
    {"linux console", {{"TERM", "linux"}}, {{"\x1b[c", "\x1b[?6c"}}, "\x1b]P", "\x1b]R"},
    {"xterm",
     {{"TERM", "xterm"}},
     {{"\x1b]4;15;?\x07", "\x1b]4;15;rgb:ffff/ffff/ffff\x07"},
      {"\x1b]4;255;?\x07", "\x1b]4;255;rgb:eeee/eeee/eeee\x07"},
      {"\x1bP$qm", "\x1bP1$r0;48:5:233m\x1b\\"},
      {"\x1b[c", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"}},
     "\x1b]4;0;rgb:",  // (the first frame sets them all, 0 first; later ones what changed)
     "\x1b]104\x07"},
};

size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The palette is back after the last palette entry the program set.
void ExpectPaletteGivenBack(const PaletteTerminal& terminal, const std::string& output) {
  const std::string entry = terminal.entry == std::string("\x1b]P") ? "\x1b]P" : "\x1b]4;";
  size_t last_entry = std::string::npos;
  for (size_t at = output.find(entry); at != std::string::npos; at = output.find(entry, at + 1)) {
    if (output.compare(at, entry.size() + 4, entry + "15;?") == 0 || output.compare(at, entry.size() + 5, entry + "255;?") == 0) continue;  // (the questions)
    last_entry = at;
  }
  ASSERT_NE(last_entry, std::string::npos) << terminal.name << ": no palette entry was ever set";
  const size_t reset = output.rfind(terminal.reset);
  ASSERT_NE(reset, std::string::npos) << terminal.name << ": the palette was not given back";
  EXPECT_GT(reset, last_entry) << terminal.name;
  // Only the palette's colours: no 24-bit ones.
  EXPECT_EQ(output.find("38;2;"), std::string::npos) << terminal.name;
}

TEST(TerminalPalette, ThePaletteComesBackWhenTheMagazineEnds) {
  for (const PaletteTerminal& terminal : kTerminals) {
    PtyRun run(terminal.environment, terminal.replies);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.ReadUntil("edited", 240)) << terminal.name << ": the title screen never came";
    run.Type(" ");
    ASSERT_TRUE(run.ReadUntil("Editorial", 120)) << terminal.name << ": the main menu never came";
    // The title faded in through the palette: the entries were set again and again.
    EXPECT_GT(CountOf(run.output, terminal.entry[2] == 'P' ? "\x1b]P" : "\x1b]4;"), 64u) << terminal.name;
    run.Type("\x1b");
    EXPECT_EQ(run.Finish(), 0) << terminal.name;
    ExpectPaletteGivenBack(terminal, run.output);
    // The closing page is written after the palette came back, in its colours.
    EXPECT_GT(run.output.rfind("\r\n"), run.output.rfind(terminal.reset)) << terminal.name;
  }
}

// A signal a second and a half into the intro; the exit status it gives.
int EndBySignal(const PaletteTerminal& terminal, int signal_number, std::string& output) {
  PtyRun run(terminal.environment, terminal.replies);
  EXPECT_TRUE(run.Started());
  EXPECT_TRUE(run.ReadUntil(terminal.entry, 120)) << terminal.name << ": no palette entry was set";
  run.ReadUntil("\x01not yet\x01", 1.5);
  run.Signal(signal_number);
  const int status = run.Finish();
  output = run.output;
  return status;
}

TEST(TerminalPalette, ThePaletteComesBackOnSigterm) {
  for (const PaletteTerminal& terminal : kTerminals) {
    std::string output;
    EXPECT_EQ(EndBySignal(terminal, SIGTERM, output), 143) << terminal.name;
    ExpectPaletteGivenBack(terminal, output);
  }
}

TEST(TerminalPalette, ThePaletteComesBackOnACrash) {
  for (const PaletteTerminal& terminal : kTerminals) {
    std::string output;
    EXPECT_NE(EndBySignal(terminal, SIGSEGV, output), 0) << terminal.name;
    ExpectPaletteGivenBack(terminal, output);
  }
}

}  // namespace
