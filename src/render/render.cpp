// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "render/render.h"

#include "platform/fonts.h"

namespace {

// Attribute colour c is shown with this DAC entry.
constexpr uint8_t kAttributeEntries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// Each DAC entry takes three bytes, so entry 20 starts at byte 60. The position is not checked: x
// and y must lie inside an image whose rgb is already sized.
void Put(Image& image, int x, int y, const std::array<uint8_t, 768>& dac, uint8_t entry) {
  uint8_t* p = &image.rgb[static_cast<size_t>((y * image.width + x) * 3)];
  for (int k = 0; k < 3; ++k) p[k] = DacToByte(dac[static_cast<size_t>(entry * 3 + k)]);
}

}  // namespace

void RenderTextCell(Image& image, const uint8_t* cells, const std::array<uint8_t, 768>& dac, bool blink,
                    const pc::CursorState& cursor, bool cursor_on, int column, int row) {
  // The VGA BIOS doubles an 8-line cursor shape onto the 16-line cell.
  const int cursor_top = cursor.start_line * 2 + 1;
  const int cursor_bottom = cursor.end_line * 2;
  const bool cursor_here = cursor_on && cursor.Visible() && column == cursor.column && row == cursor.row;
  const uint8_t character = cells[(row * pc::kTextColumns + column) * 2];
  const uint8_t attribute = cells[(row * pc::kTextColumns + column) * 2 + 1];
  const uint8_t fg = kAttributeEntries[attribute & 0x0F];
  // With blink on, bit 7 of the attribute is not part of the background, which leaves eight
  // colours. Attribute 0x9F then has background 1, and with blink off background 9, shown through
  // entry 57.
  const uint8_t bg = kAttributeEntries[(attribute >> 4) & (blink ? 0x07 : 0x0F)];
  // Line-drawing characters must reach the ninth column, or horizontal lines would break between
  // cells.
  const bool line_graphics = character >= 0xC0 && character <= 0xDF;
  // The two colours once, not per pixel: a display redraws cells 70 times a second.
  uint8_t colours[2][3];
  for (int k = 0; k < 3; ++k) {
    colours[0][k] = DacToByte(dac[static_cast<size_t>(bg * 3 + k)]);
    colours[1][k] = DacToByte(dac[static_cast<size_t>(fg * 3 + k)]);
  }
  for (int y = 0; y < kCellHeight; ++y) {
    const uint8_t bits = pc::kTextFont8x16[character * kCellHeight + y];
    const bool cursor_line = cursor_here && y >= cursor_top && y <= cursor_bottom;
    // The row offset uses the image's own width, so the image must already have the full text-page
    // size.
    uint8_t* p = &image.rgb[static_cast<size_t>(((row * kCellHeight + y) * image.width + column * kCellWidth) * 3)];
    for (int x = 0; x < kCellWidth; ++x, p += 3) {
      // The font holds eight columns, leftmost in the top bit. The ninth repeats the eighth for
      // line graphics and is background otherwise.
      bool on = x < 8 ? (bits >> (7 - x)) & 1 : line_graphics && (bits & 1);
      // The cursor fills all nine columns in the cell's foreground colour.
      on = on || cursor_line;
      const uint8_t* c = colours[on ? 1 : 0];
      p[0] = c[0];
      p[1] = c[1];
      p[2] = c[2];
    }
  }
}

Image RenderText(const uint8_t* cells, const std::array<uint8_t, 768>& dac, bool blink,
                 const pc::CursorState& cursor, bool cursor_on) {
  Image image{pc::kTextColumns * kCellWidth, pc::kTextRows * kCellHeight, {}};
  image.rgb.resize(static_cast<size_t>(image.width * image.height * 3));
  for (int row = 0; row < pc::kTextRows; ++row) {
    for (int column = 0; column < pc::kTextColumns; ++column) {
      RenderTextCell(image, cells, dac, blink, cursor, cursor_on, column, row);
    }
  }
  return image;
}

Image RenderGraphics(const uint8_t* pixels, const std::array<uint8_t, 768>& dac, int scale) {
  Image image{pc::kFrameWidth * scale, pc::kFrameHeight * scale, {}};
  image.rgb.resize(static_cast<size_t>(image.width * image.height * 3));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Integer division repeats each source pixel: at scale 2, columns 6 and 7 both read source
      // column 3.
      Put(image, x, y, dac, pixels[(y / scale) * pc::kFrameWidth + x / scale]);
    }
  }
  return image;
}

Image RenderScreen(const pc::Screen& screen) {
  if (screen.mode == pc::VideoMode::kGraphics) {
    // 640 x 400: each pixel doubled, the shape a 4:3 screen gives it.
    return RenderGraphics(screen.pixels, *screen.dac, 2);
  }
  // The cursor phase is fixed to on, so the result does not depend on a frame number.
  return RenderText(screen.text, *screen.dac, screen.blink, screen.cursor, true);
}
