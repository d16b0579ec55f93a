// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// A terminal's screen as cells: glyphs with the pen they are drawn with (a
// 24-bit value, a colour index or a Linux console palette entry, by the
// terminal's colours), and the console's palette when we set it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

// The most cells the magazine draws on: a larger terminal gets it in a centred
// area of this size: twice what a mosaic of every frame-buffer pixel needs,
// and a bound on the work and memory of a frame whatever size a terminal claims.
constexpr int kMaxDrawnColumns = 640;
constexpr int kMaxDrawnRows = 400;

struct TermCell {
  char32_t glyph = U' ';
  uint32_t fg = 0;  // 0xRRGGBB, or an index (256, 16 or console colours)
  uint32_t bg = 0;
  bool blink = false;
  bool reverse = false;  // without colours: the highlight
  bool operator==(const TermCell&) const = default;
};

struct TermFrame {
  int columns = 0;
  int rows = 0;
  std::vector<TermCell> cells;  // row-major
  bool cursor_visible = false;
  bool cursor_block = false;  // a tall cursor shape; otherwise an underline
  int cursor_column = 0;      // 0-based
  int cursor_row = 0;
  uint32_t black = 0;                   // the pen colour of black, around the page
  bool console_palette = false;         // the Linux console: set its sixteen colours
  std::array<uint32_t, 16> palette{};   // 0xRRGGBB, ANSI order
  bool operator==(const TermFrame&) const = default;

  TermCell& At(int column, int row) { return cells[static_cast<size_t>(row * columns + column)]; }
};

// The glyphs a blank cell may carry.
inline bool Blank(char32_t glyph) { return glyph == U' ' || glyph == 0xA0; }
constexpr char32_t kUpperHalf = 0x2580;
constexpr char32_t kFullBlock = 0x2588;
