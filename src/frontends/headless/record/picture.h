// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The recording's pictures: the screen drawn by the renderer and the scaler the
// window uses (sharp bilinear onto a 4:3 box, letterboxed in black), so that a
// frame of the video is what the window shows at that size.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "render/scale.h"

class RecordPicture {
 public:
  RecordPicture(int width, int height);

  // Draws the screen as frame `frame` (a retrace count: the cursor blinks by
  // it) shows it; false, leaving the picture as it was, when nothing changed.
  bool Update(const pc::Screen& screen, uint64_t frame);
  // width x height pixels, 0x00RRGGBB.
  const uint32_t* Pixels() const { return canvas_.data(); }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_, height_;
  std::vector<uint32_t> canvas_;
  std::vector<uint32_t> source_;  // 720 x 400 text or 320 x 200 graphics, 0x00RRGGBB
  ScaleMap text_map_, graphics_map_;
  // What the picture shows, in the bytes that decide it: the mode, the DAC, the
  // page or the frame buffer, and for text the blink bit and the cursor drawn.
  std::vector<uint8_t> shown_;
};
