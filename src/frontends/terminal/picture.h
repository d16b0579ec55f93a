// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Mode 13h as an image where the terminal takes one (sixel or kitty): the
// frame buffer scaled to 4:3 in the terminal's pixels, centred, and after the
// first frame only the part that changed: pixels written, or pixels whose DAC
// entry changed (a fade sends the same pixels with the new colours).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/terminal/capabilities.h"
#include "platform/host.h"

// The picture's place in terminal pixels, and the cells it touches.
struct PictureLayout {
  int cell_width = 0, cell_height = 0;  // pixels a cell
  int x = 0, y = 0, width = 0, height = 0;
  int first_column = 0, end_column = 0, first_row = 0, end_row = 0;
  bool operator==(const PictureLayout&) const = default;
};

// The largest picture side sent, in pixels.
constexpr int kMaxPictureSidePx = 8192;

// At 4:3 in a terminal of that many cells (at most the largest drawn area),
// in its cells when they are plausible, else a VT340's; at most
// kMaxPictureSidePx wide; a sixel picture keeps off the last
// row (an image reaching it would scroll the screen).
PictureLayout FitPicture(int columns, int rows, const TermLook& look);

// What the terminal shows of the picture.
struct PictureOutput {
  bool shown = false;
  PictureLayout layout;
  std::vector<uint8_t> pixels;  // the frame buffer and the DAC as last sent
  std::array<uint8_t, 768> dac{};
  // The sixel pixel data last sent, for a fade that only changes the colours.
  std::string cached_body;
  int cached_rows[2] = {0, 0}, cached_columns[2] = {0, 0};
  std::vector<uint8_t> cached_map;  // DAC entry -> register it was sent in
  int origin_column = 0, origin_row = 0;  // where the picture's cells start on the terminal
};

// Appends what brings the picture on the terminal up to the screen's frame
// buffer; the cursor is left anywhere. Nothing when it already shows it.
void EncodePicture(PictureOutput& output, const pc::Screen& screen, const TermLook& look, int columns, int rows,
                   std::string& out);
// Appends what takes every picture off the screen (before text is drawn
// again) and forgets them.
void DropPicture(PictureOutput& output, const TermLook& look, std::string& out);
