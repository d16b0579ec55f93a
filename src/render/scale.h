// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Scales the screen (720 x 400 text or 320 x 200 graphics) onto a 4:3 box in
// the middle of the window, "sharp bilinear": as if blown up by whole numbers
// with hard pixel edges, then smoothed down to the box, so every source pixel
// gets an even width and only the seams between pixels are blended. Pixels are
// 0x00RRGGBB. Pure arithmetic: no SDL call.
#pragma once
#include <cstdint>
#include <vector>

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// One output column (or row): the two source pixels it blends, the second one's
// weight 0..256.
struct Tap {
  int first = 0;
  int second = 0;
  uint32_t weight = 0;
};

struct ScaleMap {
  int source_width = 0, source_height = 0;
  Rect box;  // in the output
  std::vector<Tap> columns, rows;  // one per pixel of the box
};

// The largest 4:3 box centred in `output_width` x `output_height`.
Rect Letterbox(int output_width, int output_height);
ScaleMap MakeScaleMap(int source_width, int source_height, int output_width, int output_height);

// The output pixels that a change to `source` (a rectangle of source pixels) touches.
Rect OutputRect(const ScaleMap& map, const Rect& source);
// Draws the output pixels of `out_rect` (inside the box) from the source image.
void Scale(const ScaleMap& map, const uint32_t* source, uint32_t* output, int output_pitch_pixels,
           const Rect& out_rect);
