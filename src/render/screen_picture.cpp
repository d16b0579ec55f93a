// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "render/screen_picture.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Keeps a pixel copy of the machine's screen and repaints it by comparing the screen with a
// snapshot of what was last drawn. PictureChanged makes the comparison alone, while UpdatePicture
// paints through the text or graphics path and then stores the new snapshot. Text goes through an
// RGB image first and is then packed into pixels; graphics are packed directly. Painting must come
// before the snapshot is replaced, since the old one tells which cells and which cursor position
// are out of date.
constexpr int kTextWidth = pc::kTextColumns * kCellWidth;  // 720
constexpr int kTextHeight = pc::kTextRows * kCellHeight;   // 400

bool CursorDrawn(const pc::Screen& screen, uint64_t frame) {
  return screen.cursor.Visible() && CursorPhaseOn(frame);
}

bool SameCursor(const pc::CursorState& a, const pc::CursorState& b) {
  return a.column == b.column && a.row == b.row && a.start_line == b.start_line && a.end_line == b.end_line;
}

// The rectangle is in pixels, not cells. One index serves both buffers, so `pixels` must already
// have the text image's size.
void CopyToPixels(ScreenPicture& picture, const Rect& r) {
  const Image& image = picture.text_image;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const uint8_t* in = &image.rgb[static_cast<size_t>((y * image.width + r.x) * 3)];
    uint32_t* out = &picture.pixels[static_cast<size_t>(y * image.width + r.x)];
    for (int x = 0; x < r.w; ++x, in += 3) out[x] = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
  }
}

// Old contents are not cleared; both callers that resize then overwrite the whole picture.
void Resize(ScreenPicture& picture, int width, int height) {
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width * height));
}

// Only the cells that changed are drawn again, unless the palette, the blink
// bit or the mode changed.
void UpdateText(ScreenPicture& picture, const pc::Screen& screen, uint64_t frame, std::vector<Rect>& dirty) {
  const bool cursor_drawn = CursorDrawn(screen, frame);
  // A palette or blink change can recolour cells whose bytes stay the same, so comparing cells
  // would miss it. After graphics mode the pixels also have another size and content.
  if (!picture.shown || picture.mode != pc::VideoMode::kText || picture.dac != *screen.dac ||
      picture.blink != screen.blink) {
    picture.text_image = RenderText(screen.text, *screen.dac, screen.blink, screen.cursor, cursor_drawn);
    Resize(picture, kTextWidth, kTextHeight);
    dirty.push_back(Rect{0, 0, kTextWidth, kTextHeight});
    CopyToPixels(picture, dirty.back());
    return;
  }
  std::array<int, pc::kTextRows> first{}, last{};
  // Each row starts with an empty range, first beyond last, and redraw widens it to cover the
  // columns it touches.
  first.fill(pc::kTextColumns);
  last.fill(-1);
  const auto redraw = [&](int column, int row) {
    RenderTextCell(picture.text_image, screen.text, *screen.dac, screen.blink, screen.cursor, cursor_drawn,
                   column, row);
    first[static_cast<size_t>(row)] = std::min(first[static_cast<size_t>(row)], column);
    last[static_cast<size_t>(row)] = std::max(last[static_cast<size_t>(row)], column);
  };
  for (int cell = 0; cell < pc::kTextColumns * pc::kTextRows; ++cell) {
    if (std::memcmp(&picture.text[static_cast<size_t>(cell * 2)], &screen.text[cell * 2], 2) != 0) {
      redraw(cell % pc::kTextColumns, cell / pc::kTextColumns);
    }
  }
  // The old cell is redrawn to remove the cursor and the new one to show it. Both use the new
  // cursor state, so the old cell comes out plain if the cursor has left it. A move while the
  // cursor is not drawn needs nothing.
  if (cursor_drawn != picture.cursor_drawn || (cursor_drawn && !SameCursor(picture.cursor, screen.cursor))) {
    redraw(picture.cursor.column, picture.cursor.row);
    redraw(screen.cursor.column, screen.cursor.row);
  }
  for (int row = 0; row < pc::kTextRows; ++row) {
    const auto r = static_cast<size_t>(row);
    if (last[r] < first[r]) continue;
    // One rectangle spans a row's outermost changes: columns 3 and 10 give x = 27 and width 72.
    // Unchanged cells between them are copied too.
    dirty.push_back(Rect{first[r] * kCellWidth, row * kCellHeight, (last[r] - first[r] + 1) * kCellWidth,
                         kCellHeight});
    CopyToPixels(picture, dirty.back());
  }
}

void UpdateGraphics(ScreenPicture& picture, const pc::Screen& screen, std::vector<Rect>& dirty) {
  // Graphics are not tracked by region: one changed byte repaints the whole frame. If nothing
  // changed, no rectangle is added.
  if (picture.shown && picture.mode == pc::VideoMode::kGraphics && picture.dac == *screen.dac &&
      std::memcmp(picture.frame.data(), screen.pixels, pc::kFrameBytes) == 0) {
    return;
  }
  Resize(picture, pc::kFrameWidth, pc::kFrameHeight);
  for (int i = 0; i < pc::kFrameBytes; ++i) {
    const uint8_t* c = &(*screen.dac)[static_cast<size_t>(screen.pixels[i]) * 3];
    picture.pixels[static_cast<size_t>(i)] =
        uint32_t{DacToByte(c[0])} << 16 | uint32_t{DacToByte(c[1])} << 8 | DacToByte(c[2]);
  }
  dirty.push_back(Rect{0, 0, pc::kFrameWidth, pc::kFrameHeight});
}

// Both the text page and the frame buffer are copied whatever the mode, so both screen pointers
// must be readable at full size.
void Remember(ScreenPicture& picture, const pc::Screen& screen, uint64_t frame) {
  picture.shown = true;
  picture.mode = screen.mode;
  picture.dac = *screen.dac;
  picture.blink = screen.blink;
  picture.cursor = screen.cursor;
  picture.cursor_drawn = CursorDrawn(screen, frame);
  std::memcpy(picture.text.data(), screen.text, pc::kTextPageBytes);
  std::memcpy(picture.frame.data(), screen.pixels, pc::kFrameBytes);
}

}  // namespace

uint64_t NextCursorFlipUs(const pc::Screen& screen, uint64_t frame) {
  if (screen.mode != pc::VideoMode::kText || !screen.cursor.Visible()) return std::numeric_limits<uint64_t>::max();
  // Rounds up to the next multiple of 16, strictly after the current frame: 20 gives 32, and 16
  // also gives 32.
  return pc::RetraceStartUs((frame / kCursorBlinkFrames + 1) * kCursorBlinkFrames);
}

bool PictureChanged(const ScreenPicture& picture, const pc::Screen& screen, uint64_t frame) {
  if (!picture.shown || picture.mode != screen.mode || picture.dac != *screen.dac) return true;
  // Blink and cursor are left out here because they do not affect graphics pixels.
  if (screen.mode == pc::VideoMode::kGraphics) {
    return std::memcmp(picture.frame.data(), screen.pixels, pc::kFrameBytes) != 0;
  }
  const bool cursor_drawn = CursorDrawn(screen, frame);
  return picture.blink != screen.blink || cursor_drawn != picture.cursor_drawn ||
         (cursor_drawn && !SameCursor(picture.cursor, screen.cursor)) ||
         std::memcmp(picture.text.data(), screen.text, pc::kTextPageBytes) != 0;
}

void UpdatePicture(ScreenPicture& picture, const pc::Screen& screen, uint64_t frame, std::vector<Rect>& dirty) {
  if (screen.mode == pc::VideoMode::kText) {
    UpdateText(picture, screen, frame, dirty);
  } else {
    UpdateGraphics(picture, screen, dirty);
  }
  Remember(picture, screen, frame);
}
