// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "render/render.h"

#include <array>
#include <string>

#include "test_host.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

class RenderTest : public MachineTest {
 protected:
  void Put(int column, int row, uint8_t character, uint8_t attribute) {
    pc::TextPage()[(row * 80 + column) * 2] = character;
    pc::TextPage()[(row * 80 + column) * 2 + 1] = attribute;
  }
  static Rgb At(const Image& image, int x, int y) {
    const uint8_t* p = &image.rgb[static_cast<size_t>((y * image.width + x) * 3)];
    return {p[0], p[1], p[2]};
  }
  // How many of the cell's 9 x 16 pixels have this colour.
  static int Count(const Image& image, int column, int row, Rgb colour) {
    int n = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 9; ++x) n += At(image, column * 9 + x, row * 16 + y) == colour;
    }
    return n;
  }
};

constexpr Rgb kBlue{0, 0, 170}, kYellow{255, 255, 85}, kRed{170, 0, 0}, kLightRed{255, 85, 85},
    kWhite{255, 255, 255}, kBlack{0, 0, 0};

TEST_F(RenderTest, CellsShowTheFontInTheDacColoursOfTheirAttribute) {
  Put(0, 0, 219, 0x1E);   // full block, a line-drawing code: the ninth column repeats the eighth
  Put(1, 0, 177, 0x1E);   // medium shade, not one: the ninth column is background
  Put(2, 0, ' ', 0x4F);   // red background
  Put(3, 0, ' ', 0xC0);   // bit 7: blinking, or the bright background
  const pc::CursorState no_cursor{0, 0, 0x20, 0};
  const pc::Screen screen = pc::CurrentScreen();
  const Image blinking = RenderText(screen.text, *screen.dac, true, no_cursor, true);
  ASSERT_EQ(blinking.width, 720);
  ASSERT_EQ(blinking.height, 400);
  EXPECT_EQ(Count(blinking, 0, 0, kYellow), 9 * 16);
  for (int y = 0; y < 16; ++y) EXPECT_EQ(At(blinking, 1 * 9 + 8, y), kBlue) << y;
  EXPECT_GT(Count(blinking, 1, 0, kYellow), 0);
  EXPECT_EQ(Count(blinking, 2, 0, kRed), 9 * 16);
  EXPECT_EQ(Count(blinking, 3, 0, kRed), 9 * 16);
  const Image bright = RenderText(screen.text, *screen.dac, false, no_cursor, true);
  EXPECT_EQ(Count(bright, 3, 0, kLightRed), 9 * 16);
}

TEST_F(RenderTest, TheCursorIsAnUnderlineInTheCellsLowestLinesWhenOn) {
  Put(5, 3, ' ', 0x0F);
  const pc::CursorState cursor{5, 3, 6, 7};  // the BIOS's two-line underline
  const pc::Screen screen = pc::CurrentScreen();
  const Image on = RenderText(screen.text, *screen.dac, false, cursor, true);
  for (int y = 0; y < 16; ++y) {
    const bool line = y == 13 || y == 14;
    EXPECT_EQ(At(on, 5 * 9, 3 * 16 + y), line ? kWhite : kBlack) << y;
  }
  EXPECT_EQ(Count(RenderText(screen.text, *screen.dac, false, cursor, false), 5, 3, kBlack), 9 * 16);
}

// A display that redraws only changed cells shows what a full render shows.
TEST_F(RenderTest, RedrawingChangedCellsMatchesAFullRender) {
  const pc::CursorState cursor{10, 10, 6, 7};
  const pc::Screen screen = pc::CurrentScreen();
  Image image = RenderText(screen.text, *screen.dac, false, cursor, true);
  const std::string text = "Texts And Stories";
  for (size_t i = 0; i < text.size(); ++i) {
    Put(static_cast<int>(10 + i), 10, static_cast<uint8_t>(text[i]), 0x4E);
    RenderTextCell(image, screen.text, *screen.dac, false, cursor, true, static_cast<int>(10 + i), 10);
  }
  EXPECT_TRUE(image.rgb == RenderText(screen.text, *screen.dac, false, cursor, true).rgb);
}

}  // namespace
