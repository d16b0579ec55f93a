// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The terminal's screen: the virtual PC's display as terminal cells (glyphs of
// the locale's characters, colours taken through the DAC to what the terminal
// has), and the escape sequences that bring a terminal from what it shows to a
// new frame, sending only the cells that changed. Pure: no terminal is touched here.
#pragma once
#include <cstdint>
#include <string>

#include "frontends/terminal/capabilities.h"
#include "frontends/terminal/cells.h"
#include "platform/host.h"

// Where the magazine draws in a terminal of that size: all of it, or the
// centred part of the largest size drawn.
struct DrawnArea {
  int left = 0, top = 0, columns = 0, rows = 0;
};
DrawnArea AreaFor(int columns, int rows);

// A terminal of `columns` x `rows` cells (at most the largest drawn) showing the screen: the text page, or
// the frame buffer at 4:3 as a cell mosaic (none when the picture goes as an
// image or not at all), centred; black around. Colours that cannot show (the
// foreground of a blank) are set to 0, so that equal-looking cells compare equal.
TermFrame ComposeFrame(const pc::Screen& screen, int columns, int rows, const TermLook& look = {});

// Where the text page's top left cell lands in a terminal of that size.
void TextOrigin(int columns, int rows, int& left, int& top);

// What the terminal shows, as far as the encoder knows.
struct TermOutput {
  TermFrame shown;  // no cells: unknown, the next frame is drawn whole
  bool pen_known = false;
  uint32_t pen_fg = 0, pen_bg = 0;
  bool pen_blink = false, pen_bold = false, pen_reverse = false;
  int at_column = -1, at_row = -1;  // the terminal's cursor; -1: unknown
  int8_t cursor_visible = -1;       // -1 unknown
  int8_t cursor_block = -1;
  bool palette_known = false;       // the console palette last sent
  std::array<uint32_t, 16> palette{};
  int origin_column = 0, origin_row = 0;  // where the frame's top left cell is on the terminal
};

// Appends the bytes that turn the terminal into `wanted` (nothing when it
// already shows it) and records `wanted` as shown. The terminal is expected in
// the state the host sets up: autowrap off. `look` gives the colours and characters.
void EncodeFrame(TermOutput& terminal, const TermFrame& wanted, std::string& out, const TermLook& look = {});
// Forgets what the terminal shows (after a resize or a reset): the next frame
// is whole. The origin stays.
void ForgetTerminal(TermOutput& terminal);

// The top rows of a frame written in line from column 1 of the cursor's row,
// each ended with a new line: what stays on the terminal after the program.
std::string EncodeInline(const TermFrame& frame, int rows, const TermLook& look = {});
// The message for a terminal smaller than the magazine needs, wrapped to its
// width (a size never split over two lines), as many lines as it has rows.
std::string TooSmallMessage(int columns, int rows, int needed_columns, int needed_rows);

// How many top rows hold something to see, counting down to the row above the
// cursor (a DOS prompt would appear at the cursor).
int RowsToKeep(const TermFrame& frame);
