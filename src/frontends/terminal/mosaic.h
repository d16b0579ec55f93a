// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Mode 13h as cell mosaics where the terminal has no pictures: each cell split
// into 1 x 2 (half blocks), 2 x 2 (quadrants) or 2 x 3 (sextants) parts where
// the terminal draws the block characters' parts (by its cell size in pixels,
// when known), each part the average of the frame-buffer pixels under it,
// weighted by the area they cover, and each cell's two colours and pattern
// chosen to keep the most of the picture (the split of its parts into two
// groups with the least squared error). Without colours the parts are lit or
// dark; without block characters, one coloured blank a cell.
#pragma once
#include "frontends/terminal/capabilities.h"
#include "frontends/terminal/cells.h"
#include "platform/host.h"

// Where the picture goes: whole cells from (left, top), `columns` wide, and
// `pixel_rows` mosaic pixels tall (the last cell row may be partly black).
struct MosaicBox {
  int left = 0, top = 0, columns = 0, pixel_rows = 0;
  int across = 1, down = 2;  // mosaic pixels a cell
};

// The box at 4:3 in a frame of the given size, centred, for the look's mosaic
// and cell shape (1:2 when the terminal did not tell its cell size).
MosaicBox FitMosaic(int columns, int rows, const TermLook& look);
// Draws the frame buffer into `frame` (black around it), with 24-bit colours
// or, without colour, the default pen; the caller brings them to the depth.
void ComposeMosaic(const pc::Screen& screen, const TermLook& look, TermFrame& frame);

// The glyph for a pattern: bit k is pixel k, left to right and top to bottom.
char32_t MosaicGlyph(PictureMode mode, unsigned mask);
