// The terminal's screen: the virtual PC's display as terminal cells (UTF-8
// glyphs with 24-bit colours taken through the DAC), and the escape sequences
// that bring a terminal from what it shows to a new frame, sending only the
// cells that changed. Pure: no terminal is touched here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"

struct TermCell {
  char32_t glyph = U' ';
  uint32_t fg = 0;  // 0xRRGGBB
  uint32_t bg = 0;
  bool blink = false;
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
  bool operator==(const TermFrame&) const = default;
};

// A terminal of `columns` x `rows` cells showing the screen: the text page at
// the top left, or the frame buffer at 4:3 with two pixels a cell (an upper-half
// block in the top pixel's colour over the bottom one's), centred; black around.
// Colours that cannot show (the foreground of a blank) are set to 0, so that
// equal-looking cells compare equal.
TermFrame ComposeFrame(const pc::Screen& screen, int columns, int rows);

// What the terminal shows, as far as the encoder knows.
struct TermOutput {
  TermFrame shown;  // no cells: unknown, the next frame is drawn whole
  bool pen_known = false;
  uint32_t pen_fg = 0, pen_bg = 0;
  bool pen_blink = false;
  int at_column = -1, at_row = -1;  // the terminal's cursor; -1: unknown
  int8_t cursor_visible = -1;       // -1 unknown
  int8_t cursor_block = -1;
};

// Appends the bytes that turn the terminal into `wanted` (nothing when it
// already shows it) and records `wanted` as shown. The terminal is expected in
// the state the host sets up: autowrap off.
void EncodeFrame(TermOutput& terminal, const TermFrame& wanted, std::string& out);
// Forgets what the terminal shows (after a resize or a reset): the next frame is whole.
void ForgetTerminal(TermOutput& terminal);

// The top rows of a frame written in line from column 1 of the cursor's row,
// each ended with a new line: what stays on the terminal after the program.
std::string EncodeInline(const TermFrame& frame, int rows);
// How many top rows hold something to see, counting down to the row above the
// cursor (a DOS prompt would appear at the cursor).
int RowsToKeep(const TermFrame& frame);
