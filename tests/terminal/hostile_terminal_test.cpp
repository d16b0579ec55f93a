// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The terminal front-end against terminals that lie, stall or answer slowly:
// sizes no terminal has end in a mosaic or a bounded picture, a terminal that
// stops reading still lets a signal end the run with its modes back, and
// answers that trickle in never reach the magazine as keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "pty_run.h"

namespace {

constexpr double kStartSeconds = 120;  // the intro runs in real time, slowly under the sanitizers
constexpr double kEndSeconds = 120;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The sanitizers' own reports (the sanitizer tree runs these tests too).
void ExpectNoSanitizerReport(const PtyRun& run) {
  const std::string errors = run.Stderr();
  EXPECT_FALSE(Contains(errors, "Sanitizer")) << errors;
  EXPECT_FALSE(Contains(errors, "runtime error")) << errors;
}

void ExpectModesBack(const PtyRun& run) {
  const termios now = run.Modes(), before = run.InitialModes();
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_EQ(now.c_oflag, before.c_oflag);
  EXPECT_EQ(now.c_cflag, before.c_cflag);
}

// Through the intro to the main menu and out by Escape: status 0.
void RunToTheEnd(PtyRun& run) {
  ASSERT_TRUE(run.WaitFor([&] { return run.Traced("mode 13h"); }, kStartSeconds)) << run.Stderr();
  run.Send(" ");  // kept in the keyboard buffer until the title screen takes it
  ASSERT_TRUE(run.WaitFor([&] { return run.Traced("key 32 57"); }, kStartSeconds)) << run.Stderr();
  run.Send("\x1b");
  EXPECT_EQ(run.WaitExit(kEndSeconds), 0) << run.Stderr();
}

// The row and column of every cursor position sent (1-based).
std::vector<std::pair<long, long>> CursorMoves(const std::string& out) {
  std::vector<std::pair<long, long>> moves;
  for (size_t i = out.find("\x1b["); i != std::string::npos; i = out.find("\x1b[", i + 2)) {
    const size_t end = out.find_first_not_of("0123456789;", i + 2);
    if (end == std::string::npos || out[end] != 'H' || end - i - 2 > 12) continue;
    const std::string numbers = out.substr(i + 2, end - i - 2);
    const size_t semicolon = numbers.find(';');
    if (semicolon == std::string::npos || semicolon == 0) continue;
    moves.emplace_back(std::stol(numbers.substr(0, semicolon)), std::stol(numbers.substr(semicolon + 1)));
  }
  return moves;
}

// The largest side of the sixel images or kitty rows sent; 0 when none was.
long LargestImageSide(const std::string& out) {
  long largest = 0;
  for (size_t i = out.find("\x1bP9;1q\"1;1;"); i != std::string::npos; i = out.find("\x1bP9;1q\"1;1;", i + 1)) {
    const size_t at = i + 11;
    largest = std::max({largest, std::stol(out.substr(at)), std::stol(out.substr(out.find(';', at) + 1))});
  }
  for (size_t i = out.find("\x1b_Ga=T"); i != std::string::npos; i = out.find("\x1b_Ga=T", i + 1)) {
    for (const char* key : {",s=", ",v="}) largest = std::max(largest, std::stol(out.substr(out.find(key, i) + 3)));
  }
  return largest;
}

// A cell mosaic's glyphs: the quadrant and half blocks (U+2580..U+259F in UTF-8).
bool HasMosaic(const std::string& out) {
  for (size_t i = out.find("\xe2\x96"); i != std::string::npos; i = out.find("\xe2\x96", i + 1)) {
    const auto third = static_cast<unsigned char>(out[i + 2]);
    if (third >= 0x80 && third <= 0x9F) return true;
  }
  return false;
}

struct Hostile {
  const char* name;
  PtySetup setup;
  bool image;  // a bounded sixel or kitty picture; otherwise a mosaic
};

void PrintTo(const Hostile& hostile, std::ostream* out) { *out << hostile.name; }

class HostileTerminal : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileTerminal, EndsInAMosaicOrABoundedPictureInTheCentredArea) {
  const Hostile& c = GetParam();
  PtyRun run(c.setup, c.name);
  RunToTheEnd(run);
  ExpectNoSanitizerReport(run);
  ExpectModesBack(run);
  const std::string& out = run.Output();
  if (c.image) {
    EXPECT_GT(LargestImageSide(out), 0);
    EXPECT_LE(LargestImageSide(out), 8192 + 2 * 64);  // the largest picture and its part cells
  } else {
    EXPECT_EQ(LargestImageSide(out), 0);
    EXPECT_TRUE(HasMosaic(out));
  }
  // All of it drawn in the centred area of at most 640 x 400 cells.
  const long columns = std::min(c.setup.columns, 640), rows = std::min(c.setup.rows, 400);
  const long left = (c.setup.columns - columns) / 2, top = (c.setup.rows - rows) / 2;
  const auto moves = CursorMoves(out);
  ASSERT_FALSE(moves.empty());
  for (const auto& [row, column] : moves) {
    ASSERT_GT(row, top);
    ASSERT_LE(row, top + rows);
    ASSERT_GT(column, left);
    ASSERT_LE(column, left + columns);
  }
}

PtySetup Claiming(int columns, int rows, int x_pixels, int y_pixels, const char* reply) {
  PtySetup setup;
  setup.columns = columns;
  setup.rows = rows;
  setup.x_pixels = x_pixels;
  setup.y_pixels = y_pixels;
  setup.reply = reply;
  return setup;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, HostileTerminal,
    ::testing::Values(
        Hostile{"kitty_cells_6500", Claiming(80, 25, 0, 0, "\x1b_Gi=31;OK\x1b\\\x1b[6;6500;6500t\x1b[?62;22c"), false},
        Hostile{"sixel_cells_2365", Claiming(80, 25, 0, 0, "\x1b[6;2365;2365t\x1b[?62;4;22c"), false},
        Hostile{"sixel_cells_65535", Claiming(80, 25, 0, 0, "\x1b[6;65535;65535t\x1b[?62;4c"), false},
        Hostile{"kernel_pixels_65535", Claiming(80, 25, 65535, 65535, "\x1b[?62;4c"), false},
        Hostile{"grid_10000_sixel", Claiming(10000, 10000, 0, 0, "\x1b[6;20;10t\x1b[?62;4c"), true},
        Hostile{"grid_65535_kitty", Claiming(65535, 65535, 0, 0, "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62c"), true},
        Hostile{"grid_10000_mosaic", Claiming(10000, 10000, 0, 0, "\x1b[?62c"), false}),
    [](const ::testing::TestParamInfo<Hostile>& param) { return std::string(param.param.name); });

TEST(StalledTerminal, AnEndingSignalEndsTheRunWithItsStatusAndTheModesBack) {
  PtySetup setup;
  setup.reply = "\x1b[?62c";
  PtyRun run(setup, "stalled");
  ASSERT_TRUE(run.WaitFor([&] { return run.Traced("mode 13h"); }, kStartSeconds)) << run.Stderr();
  // The terminal stops reading; the intro's frames fill what the kernel holds
  // for it, and the program's next write has to wait.
  run.Stall(true);
  ASSERT_TRUE(run.WaitFor([&] { return run.OutputFull(); }, kStartSeconds));
  run.Signal(SIGTERM);
  EXPECT_EQ(run.WaitExit(30), 143) << run.Stderr();
  ExpectModesBack(run);
  ExpectNoSanitizerReport(run);
  run.Stall(false);
  run.Pump(0);
  const std::vector<std::string> events = run.Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "exit 143");
}

TEST(SlowTerminal, AnswersArrivingAByteAtATimeNeverBecomeKeys) {
  PtySetup setup;
  setup.reply =
      "\x1b_Gi=31;OK\x1b\\"      // kitty
      "\x1b[6;20;10t"            // the cell size
      "\x1bP>|XTerm(379)\x1b\\"  // XTVERSION
      "\x1b[>41;379;0c"          // secondary attributes
      "\x1b[?64;1;2;4;6c";       // primary attributes
  setup.reply_byte_interval_ms = 80;
  PtyRun run(setup, "slow");
  ASSERT_TRUE(run.WaitFor([&] { return run.ReplySent() && run.Traced("mode 3"); }, kStartSeconds)) << run.Stderr();
  run.Send(" ");
  ASSERT_TRUE(run.WaitFor([&] { return run.Traced("key 32 57"); }, kStartSeconds)) << run.Stderr();
  // The first key the magazine took is the space: nothing of the answers came before it.
  std::vector<std::string> keys;
  for (const std::string& e : run.Events()) {
    if (e.rfind("key", 0) == 0) keys.push_back(e);
  }
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.front(), "key 32 57");
  run.Send("\x1b");
  EXPECT_EQ(run.WaitExit(kEndSeconds), 0) << run.Stderr();
  ExpectNoSanitizerReport(run);
  ExpectModesBack(run);
}

}  // namespace
