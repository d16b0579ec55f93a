// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The cell mosaics: the intro's four words at 80 x 25 as the real intro draws
// them, against the same words drawn straight from the ROM font, and how much
// of the font's shapes each mosaic keeps.
#include "frontends/terminal/mosaic.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "content/intro_words.h"
#include "frontends/terminal/output.h"
#include "music/music.h"
#include "platform/fonts.h"
#include "presentation/intro.h"
#include "services/console.h"
#include "terminal_look.h"
#include "test_host.h"

namespace {

struct Picture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(pc::kFrameBytes, 0);
  std::array<uint8_t, 768> dac{};
  pc::Screen Screen() const { return {pc::VideoMode::kGraphics, nullptr, pixels.data(), &dac, pc::CursorState{}, false}; }
};

// Keeps the screen at each of the intro's half-second pauses after a word's
// fade: the word then stands alone, fully lit.
class WordCatcher : public TestHost {
 public:
  std::vector<Picture> words;
  void Trace(uint64_t us, const std::string& event) override {
    TestHost::Trace(us, event);
    const pc::Screen s = pc::CurrentScreen();
    if (event != "pause 500" || s.mode != pc::VideoMode::kGraphics || words.size() == 4) return;
    Picture p;
    std::memcpy(p.pixels.data(), s.pixels, pc::kFrameBytes);
    p.dac = *s.dac;
    words.push_back(p);
  }
};

std::string Word(int index) {
  const uint8_t* w = IntroWords + index * kIntroWordBytes;
  return std::string(reinterpret_cast<const char*>(w + 1), w[0]);
}

// The word drawn straight from the ROM font where the intro centres it, lit
// in its green.
Picture FontWord(const std::string& text) {
  Picture p;
  p.dac[3] = 31;
  p.dac[4] = 63;
  p.dac[5] = 31;
  const int left = (300 - 8 * static_cast<int>(text.size())) / 2;
  for (size_t i = 0; i < text.size(); ++i) {
    for (int row = 0; row < 8; ++row) {
      const uint8_t bits = pc::kRomFont8x8[static_cast<uint8_t>(text[i]) * 8 + row];
      for (int k = 0; k < 8; ++k) {
        if ((bits << k & 0x80) != 0) p.pixels[static_cast<size_t>((80 + row) * 320 + left + 8 * static_cast<int>(i + 1) + k)] = 1;
      }
    }
  }
  return p;
}

// How far the mosaic is from the picture: every frame-buffer pixel of the
// band against the colour the mosaic shows over it (its mosaic pixel's, by
// the cell's glyph), as the root mean square of the green difference.
double BandError(const TermFrame& frame, const Picture& picture, PictureMode mode) {
  const MosaicBox box = FitMosaic(frame.columns, frame.rows, Look(mode));
  const int width = box.columns * box.across;
  const int n = box.across * box.down;
  double sum = 0;
  int count = 0;
  for (int sy = 76; sy < 92; ++sy) {
    for (int sx = 0; sx < 320; ++sx) {
      // The mosaic pixel whose span holds this frame-buffer pixel.
      int x = sx * width / 320, y = sy * box.pixel_rows / 200;
      while (x + 1 < width && (x + 1) * 320 / width <= sx) ++x;
      while (x > 0 && x * 320 / width > sx) --x;
      while (y + 1 < box.pixel_rows && (y + 1) * 200 / box.pixel_rows <= sy) ++y;
      while (y > 0 && y * 200 / box.pixel_rows > sy) --y;
      const TermCell& cell = frame.cells[static_cast<size_t>((box.top + y / box.down) * frame.columns + box.left + x / box.across)];
      unsigned mask = 0;
      while (mask < (1u << n) && MosaicGlyph(mode, mask) != cell.glyph) ++mask;
      const bool fg = !Blank(cell.glyph) && (mask >> ((y % box.down) * box.across + x % box.across) & 1) != 0;
      const int shown = static_cast<int>((fg ? cell.fg : cell.bg) >> 8 & 0xFF);
      const int real = picture.pixels[static_cast<size_t>(sy * 320 + sx)] != 0 ? 255 : 0;
      sum += (shown - real) * (shown - real);
      ++count;
    }
  }
  return std::sqrt(sum / count);
}

class TerminalMosaicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::AttachHost(&host);
    pc::SetStartTimeOfDay(12 * 3600);
    pc::ResetMachine();
    InitConsole();
    InitMusic();
  }
  void TearDown() override { pc::AttachHost(nullptr); }
  WordCatcher host;
};

TEST_F(TerminalMosaicTest, TheIntroWordsAtEightyByTwentyFiveAreTheFontsWordsAndTellApart) {
  RunIntro();
  ASSERT_EQ(host.words.size(), 4u);
  for (const PictureMode mode : {PictureMode::kQuadrants, PictureMode::kSextants}) {
    std::vector<TermFrame> shown;
    for (int w = 0; w < 4; ++w) {
      const TermFrame intro = ComposeFrame(host.words[static_cast<size_t>(w)].Screen(), 80, 25, Look(mode));
      const Picture font = FontWord(Word(w));
      EXPECT_EQ(intro.cells, ComposeFrame(font.Screen(), 80, 25, Look(mode)).cells) << "word " << w;
      shown.push_back(intro);
    }
    // Each word's cells differ from every other's in most of the cells either lights.
    for (int a = 0; a < 4; ++a) {
      for (int b = a + 1; b < 4; ++b) {
        int lit = 0, differ = 0;
        for (size_t i = 0; i < shown[0].cells.size(); ++i) {
          const TermCell& x = shown[static_cast<size_t>(a)].cells[i];
          const TermCell& y = shown[static_cast<size_t>(b)].cells[i];
          if (x.bg == 0 && Blank(x.glyph) && y.bg == 0 && Blank(y.glyph)) continue;
          ++lit;
          differ += !(x == y);
        }
        EXPECT_GT(differ * 2, lit) << "words " << a << " and " << b;
      }
    }
  }
}

TEST(TerminalMosaic, EachFinerMosaicKeepsMoreOfTheWords) {
  for (int w = 0; w < 4; ++w) {
    const Picture font = FontWord(Word(w));
    double error[3];
    int k = 0;
    for (const PictureMode mode : {PictureMode::kHalves, PictureMode::kQuadrants, PictureMode::kSextants}) {
      error[k++] = BandError(ComposeFrame(font.Screen(), 80, 25, Look(mode)), font, mode);
    }
    std::printf("word %d: error %.1f halves, %.1f quadrants, %.1f sextants\n", w, error[0], error[1], error[2]);
    EXPECT_LT(error[1], error[0]) << "word " << w;
    EXPECT_LT(error[2], error[1]) << "word " << w;
  }
}

}  // namespace

namespace {

// Without colours a mosaic has only the terminal's own pen: it goes where the
// picture is light on a dark background, and where it is dark on a light one,
// so that the picture never shows as its negative.
TEST(TerminalMosaic, WithoutColoursThePenGoesWhereThePictureStandsOutFromTheBackground) {
  Picture square;
  square.dac[3] = square.dac[4] = square.dac[5] = 63;
  for (int y = 50; y < 150; ++y) {
    for (int x = 80; x < 240; ++x) square.pixels[static_cast<size_t>(y * 320 + x)] = 1;
  }
  for (const PictureMode mode : {PictureMode::kHalves, PictureMode::kQuadrants, PictureMode::kAscii}) {
    for (const bool light : {false, true}) {
      TermLook look = Look(mode);
      look.colours = ColourDepth::kNone;
      look.light_background = light;
      const TermFrame frame = ComposeFrame(square.Screen(), 80, 25, look);
      const MosaicBox box = FitMosaic(80, 25, look);
      // A cell inside the square and one in the picture's black beside it.
      const TermCell& inside = frame.cells[static_cast<size_t>((box.top + 12) * 80 + box.left + box.columns / 2)];
      const TermCell& outside = frame.cells[static_cast<size_t>((box.top + 2) * 80 + box.left + 2)];
      const bool inked_inside = !Blank(inside.glyph), inked_outside = !Blank(outside.glyph);
      EXPECT_EQ(inked_inside, !light) << "mode " << static_cast<int>(mode) << " light " << light;
      EXPECT_EQ(inked_outside, light) << "mode " << static_cast<int>(mode) << " light " << light;
    }
  }
}

}  // namespace
