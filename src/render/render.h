// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// What a person sees: the text page through the 9x16 font and the DAC, or the
// mode 13h frame buffer, as 8-bit RGB pixels. Shared by the PNG snapshots and
// the window.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/host.h"

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width x height x 3
};

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;

// 720 x 400. `cursor_on` is the blink phase: the cursor is drawn when it is
// visible and on.
Image RenderText(const uint8_t* cells, const std::array<uint8_t, 768>& dac, bool blink,
                 const pc::CursorState& cursor, bool cursor_on);
// Redraws one cell (0-based) of a 720 x 400 image made by RenderText, for a
// display that updates only what changed.
void RenderTextCell(Image& image, const uint8_t* cells, const std::array<uint8_t, 768>& dac, bool blink,
                    const pc::CursorState& cursor, bool cursor_on, int column, int row);
// 320 x 200 scaled by `scale` in both directions.
Image RenderGraphics(const uint8_t* pixels, const std::array<uint8_t, 768>& dac, int scale);
// The screen as the headless snapshot shows it: 720 x 400 or 640 x 400.
Image RenderScreen(const pc::Screen& screen);
// The VGA cursor blinks: 16 frames on, 16 off.
constexpr uint64_t kCursorBlinkFrames = 16;
inline bool CursorPhaseOn(uint64_t frame) { return (frame / kCursorBlinkFrames) % 2 == 0; }
// A DAC component 0..63 as 0..255.
inline uint8_t DacToByte(uint8_t component) {
  return static_cast<uint8_t>((component & 63) * 255 / 63);
}
