// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The machine's screen as a source picture for a display: the text page at
// 720 x 400 (the 9 x 16 font, the DAC's colours, as the headless PNG) or the
// mode 13h frame buffer at 320 x 200, as 0x00RRGGBB pixels. It is brought up to
// date by redrawing only what changed, and says which source rectangles did, so
// that a display scales and sends only those. Shared by the window and the web.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "render/render.h"
#include "render/scale.h"

// When the cursor next turns on or off after `frame` (UINT64_MAX when it is not shown).
uint64_t NextCursorFlipUs(const pc::Screen& screen, uint64_t frame);

struct ScreenPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // width x height, 0x00RRGGBB

  // What the picture shows.
  bool shown = false;
  pc::VideoMode mode = pc::VideoMode::kText;
  std::array<uint8_t, pc::kTextPageBytes> text{};
  std::array<uint8_t, pc::kFrameBytes> frame{};
  std::array<uint8_t, 768> dac{};
  pc::CursorState cursor{};
  bool cursor_drawn = false;  // visible and in the on phase
  bool blink = false;
  Image text_image;
};

// Whether the screen at `frame` differs from what the picture shows.
bool PictureChanged(const ScreenPicture& picture, const pc::Screen& screen, uint64_t frame);
// Brings the picture up to the screen at `frame`; the source rectangles that
// changed go into `dirty` (the whole picture after a change of mode, palette or
// blink bit).
void UpdatePicture(ScreenPicture& picture, const pc::Screen& screen, uint64_t frame, std::vector<Rect>& dirty);
