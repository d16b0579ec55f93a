// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "menus/frame.h"

#include <algorithm>

#include "services/console.h"
#include "services/palette.h"
#include "services/text_colours.h"

namespace {

// The shading: white corners, light grey beside them, dark grey edges.
constexpr uint16_t kCornerColour = kWhite, kNearCornerColour = kLightGrey, kEdgeColour = kDarkGrey;

// Plain variables rather than constants: drawing reads them at each call, and InitWindows puts the
// defaults back.
uint16_t FrameCornerColour = kCornerColour;
uint16_t FrameNearCornerColour = kNearCornerColour;
uint16_t FrameEdgeColour = kEdgeColour;

constexpr uint8_t kTopLeft = 218, kTopRight = 191, kBottomLeft = 192, kBottomRight = 217;
constexpr uint8_t kHorizontal = 196, kVertical = 179;

void Foreground(uint16_t colour) { SetForeground(colour & 0xFF); }

// An edge row and blank interior: 179, spaces, 179, from the cursor on.
void PutSideRow(int16_t x1, int16_t x2) {
  // The colour and the starting column are the caller's. The spaces matter as well: they wipe the
  // sides of the smaller frame drawn one step earlier.
  PutChar(kVertical);
  for (int x = x1 + 1; x <= x2 - 1; ++x) PutChar(' ');
  PutChar(kVertical);
}

void PutRule(int16_t x1, int16_t x2, int16_t y, uint8_t left, uint8_t right) {
  MoveCursor(x1, y);
  Foreground(FrameCornerColour);
  PutChar(left);
  Foreground(FrameNearCornerColour);
  PutChar(kHorizontal);
  Foreground(FrameEdgeColour);
  for (int x = x1 + 2; x <= x2 - 2; ++x) PutChar(kHorizontal);
  // In a frame three columns wide the two near-corner cells are the same one, already drawn above;
  // a second would push the right corner out by a column.
  if (x2 - 1 > x1 + 1) {
    Foreground(FrameNearCornerColour);
    PutChar(kHorizontal);
  }
  Foreground(FrameCornerColour);
  PutChar(right);
}

}  // namespace

void InitWindows() {
  FrameCornerColour = kCornerColour;
  FrameNearCornerColour = kNearCornerColour;
  FrameEdgeColour = kEdgeColour;
}

// Sets foregrounds only, so the background must be chosen beforehand. The rows next to the top and
// bottom rules are drawn apart, in the lighter near-corner colour.
void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Foreground(FrameEdgeColour);
  for (int y = y1 + 2; y <= y2 - 2; ++y) {
    MoveCursor(x1, y);
    PutSideRow(x1, x2);
  }
  MoveCursor(x1, static_cast<int16_t>(y1 + 1));
  Foreground(FrameNearCornerColour);
  PutSideRow(x1, x2);
  MoveCursor(x1, static_cast<int16_t>(y2 - 1));
  Foreground(FrameNearCornerColour);
  PutSideRow(x1, x2);
  PutRule(x1, x2, y1, kTopLeft, kTopRight);
  PutRule(x1, x2, y2, kBottomLeft, kBottomRight);
}

void ExplodeFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const int16_t cx = static_cast<int16_t>((x1 + x2) / 2);
  const int16_t cy = static_cast<int16_t>((y1 + y2) / 2);
  const int16_t hx = static_cast<int16_t>((x2 - x1) / 2);
  const int16_t hy = static_cast<int16_t>((y2 - y1) / 2);
  // The longer half-extent sets the number of steps. For 51,13 to 80,21 the centre is 65,17 and
  // the halves are 14 and 4: four steps grow both ways, then ten widen at full height.
  const int16_t steps = std::max(hx, hy);
  for (int16_t i = 1; i <= steps; ++i) {
    const auto lo = [i](int16_t c) { return static_cast<int16_t>(c - i); };
    const auto hi = [i](int16_t c) { return static_cast<int16_t>(c + i); };
    if (i <= hx && i <= hy) {
      DrawFrame(lo(cx), lo(cy), hi(cx), hi(cy));
    } else if (i <= hx) {
      DrawFrame(lo(cx), y1, hi(cx), y2);
    } else {
      DrawFrame(x1, lo(cy), x2, hi(cy));
    }
    // One step per retrace paces the growth.
    WaitRetrace();
  }
  // Halving rounds down, so the last step can fall short: in that example it ends at column 79,
  // and this draw reaches 80. It is also the only draw when both halves are 0.
  DrawFrame(x1, y1, x2, y2);
}
