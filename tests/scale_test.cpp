// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "render/scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Checks the scaling geometry first, then the pixels that come of it. Letterbox is tried alone;
// the other tests build a ScaleMap and look at its column taps, the picture Scale writes through
// it, or the bounds OutputRect derives from it. Each test makes its own map and buffers, so they
// share no state and can run in any order.
TEST(WindowScaleTest, TheBoxIsTheLargestCentred4By3) {
  struct Case {
    int w, h;
    Rect want;
  };
  // The tighter side sets the box: 1200x600 is limited by height, so 600 * 4 / 3 = 800 wide with
  // (1200 - 800) / 2 = 200 to the left. At 321 the odd column left over falls on the right, as 1 /
  // 2 rounds to 0.
  for (const Case& c : {Case{960, 720, {0, 0, 960, 720}}, Case{1200, 600, {200, 0, 800, 600}},
                        Case{640, 800, {0, 160, 640, 480}}, Case{1920, 1080, {240, 0, 1440, 1080}},
                        Case{321, 240, {0, 0, 320, 240}}}) {
    const Rect r = Letterbox(c.w, c.h);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
  }
}

// Upscaling: every source pixel shows, in order, with the same total width
// (hard columns plus its share of the blended seams), and blending happens
// only between neighbours.
TEST(WindowScaleTest, EverySourcePixelGetsAnEvenWidthAndOnlySeamsBlend) {
  struct Case {
    int source, output;
  };
  for (const Case& c : {Case{720, 960}, Case{400, 720}, Case{320, 960}, Case{200, 720}, Case{720, 1440},
                        Case{400, 1080}, Case{320, 1000}}) {
    // A square output is limited by its width, so the columns span all of c.output.
    const ScaleMap map = MakeScaleMap(c.source, c.source, c.output, c.output);
    std::vector<double> width(static_cast<size_t>(c.source), 0.0);
    int previous = 0, hard = 0;
    for (const Tap& t : map.columns) {
      EXPECT_GE(t.first, previous) << c.source << "->" << c.output;
      EXPECT_TRUE(t.second == t.first || t.second == t.first + 1) << c.source << "->" << c.output;
      EXPECT_LT(t.weight, 256u);
      // The weight is the second pixel's share in 256ths: 64 credits 0.75 of a column to first and
      // 0.25 to second.
      width[static_cast<size_t>(t.first)] += (256.0 - t.weight) / 256;
      width[static_cast<size_t>(t.second)] += t.weight / 256.0;
      hard += t.weight == 0;
      previous = t.first;
    }
    const double even = static_cast<double>(c.output) / c.source;
    for (int pixel = 0; pixel < c.source; ++pixel) {
      // For 720->960 the even width is 1.33, so plain repetition, with widths of 1 and 2, would
      // fail.
      EXPECT_NEAR(width[static_cast<size_t>(pixel)], even, 0.3) << c.source << "->" << c.output << " at " << pixel;
    }
    // Sharp: at least half the columns are one source pixel, unblended.
    EXPECT_GE(2 * hard, c.output) << c.source << "->" << c.output;
  }
}

TEST(WindowScaleTest, WholeMultiplesAreExactCopies) {
  const int sw = 32, sh = 24;
  std::vector<uint32_t> source(static_cast<size_t>(sw * sh));
  // The odd multiplier keeps all 768 colours distinct even after the mask, so a copy from the
  // wrong pixel shows.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint32_t>(i * 0x010203) & 0xFFFFFF;
  const ScaleMap map = MakeScaleMap(sw, sh, 96, 72);
  // No source pixel has this value, so an output pixel left unwritten fails below.
  std::vector<uint32_t> out(96 * 72, 0xDEAD);
  Scale(map, source.data(), out.data(), 96, map.box);
  for (int y = 0; y < 72; ++y) {
    for (int x = 0; x < 96; ++x) {
      ASSERT_EQ(out[static_cast<size_t>(y * 96 + x)], source[static_cast<size_t>((y / 3) * sw + x / 3)]) << x << "," << y;
    }
  }
}

// What a change of source pixels can alter stays inside OutputRect, which is
// no bigger than needed.
TEST(WindowScaleTest, OutputRectHoldsEveryPixelAChangeTouches) {
  std::mt19937 random(7);
  // 500x420 shrinks both ways (its box is 500x375); 1200x600 leaves bars at the sides.
  for (const auto [sw, sh, ow, oh] : {std::array{720, 400, 960, 720}, std::array{320, 200, 1200, 600},
                                      std::array{720, 400, 500, 420}, std::array{320, 200, 1440, 1080}}) {
    const ScaleMap map = MakeScaleMap(sw, sh, ow, oh);
    for (int trial = 0; trial < 8; ++trial) {
      // The start is at most sw - 10 and the width at most 9, so the change ends inside the
      // source; rows likewise.
      Rect changed{static_cast<int>(random() % static_cast<unsigned>(sw - 9)),
                   static_cast<int>(random() % static_cast<unsigned>(sh - 16)), 1 + static_cast<int>(random() % 9),
                   1 + static_cast<int>(random() % 16)};
      std::vector<uint32_t> source(static_cast<size_t>(sw * sh), 0);
      std::vector<uint32_t> before(static_cast<size_t>(ow * oh), 0), after(before);
      Scale(map, source.data(), before.data(), ow, map.box);
      for (int y = changed.y; y < changed.y + changed.h; ++y) {
        for (int x = changed.x; x < changed.x + changed.w; ++x) source[static_cast<size_t>(y * sw + x)] = 0xFFFFFF;
      }
      Scale(map, source.data(), after.data(), ow, map.box);
      const Rect r = OutputRect(map, changed);
      // Starts inverted, so x1 stays -1 if no pixel differs.
      int x0 = ow, y0 = oh, x1 = -1, y1 = -1;
      for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
          if (before[static_cast<size_t>(y * ow + x)] == after[static_cast<size_t>(y * ow + x)]) continue;
          ASSERT_TRUE(x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) << x << "," << y;
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
      }
      ASSERT_GE(x1, 0) << "the change shows nowhere";
      EXPECT_LE(r.w - (x1 - x0 + 1), 2);
      EXPECT_LE(r.h - (y1 - y0 + 1), 2);
    }
  }
}

}  // namespace
