// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The intro picture's painter, part by part: the lettering's strokes and the pines'
// tones, which the stored bytes alone do not show.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "content/picture.h"
#include "painter/lettering.h"
#include "painter/logo.h"
#include "painter/scene.h"
#include "painter/shore.h"

namespace {

struct Raster {
  std::vector<TextPixel> pixels;
  int width, height;
  TextMark At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return TextMark::kNone;
    return pixels[static_cast<size_t>(y * width + x)].mark;
  }
};

Raster Draw(const std::string& text, const TextStyle& style) {
  return {RasterText(text, style, kPictureWidth, kPictureHeight), kPictureWidth, kPictureHeight};
}

// Lengths of the runs of face pixels along one row (dx 1) or one column (dy 1).
std::vector<int> FaceRuns(const Raster& r, int x, int y, int dx, int dy) {
  std::vector<int> runs;
  int run = 0;
  for (; x >= 0 && y >= 0 && x < r.width && y < r.height; x += dx, y += dy) {
    if (r.At(x, y) == TextMark::kFace) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  if (run > 0) runs.push_back(run);
  return runs;
}

TEST(Painter, TheNameIsDrawnInStrokesSixOrSevenPixelsWide) {
  const TextStyle style = NameLettering().style;
  const int top = static_cast<int>(style.top), height = static_cast<int>(6 * style.unit_y);
  // Across the I's stem, every row of its middle half.
  const Raster i = Draw("I", style);
  for (int y = top + height / 4; y <= top + 3 * height / 4; ++y) {
    const std::vector<int> runs = FaceRuns(i, 0, y, 1, 0);
    ASSERT_EQ(runs.size(), 1u) << "row " << y;
    EXPECT_TRUE(runs[0] == 6 || runs[0] == 7) << "row " << y << ": " << runs[0];
  }
  // Down through the E's three bars, in columns right of its slanted stem.
  const Raster e = Draw("E", style);
  const int left = static_cast<int>(style.left + 2.5 * style.unit_x);
  for (int x = left; x < left + 3; ++x) {
    const std::vector<int> runs = FaceRuns(e, x, 0, 0, 1);
    ASSERT_EQ(runs.size(), 3u) << "column " << x;
    for (int run : runs) EXPECT_TRUE(run == 6 || run == 7) << "column " << x << ": " << run;
  }
}

// No sliver of outline one or two pixels wide between two face pixels, in any row or
// column: inside a letter that is a crack, between letters it means they touch.
void ExpectNoCracks(const Lettering& lettering) {
  const Raster r = Draw(lettering.text, lettering.style);
  int slivers = 0;
  for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
    for (int y = 0; y < r.height; ++y) {
      for (int x = 0; x < r.width; ++x) {
        if (r.At(x, y) != TextMark::kFace || r.At(x + dx, y + dy) != TextMark::kOutline) continue;
        int length = 1;
        while (r.At(x + (length + 1) * dx, y + (length + 1) * dy) == TextMark::kOutline) ++length;
        if (length <= 2 && r.At(x + (length + 1) * dx, y + (length + 1) * dy) == TextMark::kFace) {
          ADD_FAILURE() << lettering.text << ": a sliver at " << x + dx << "," << y + dy
                        << (dx ? " across" : " down");
          ++slivers;
        }
      }
    }
  }
  EXPECT_EQ(slivers, 0);
}

TEST(Painter, TheNameHasNoCracksAndNoLettersTouch) {
  ExpectNoCracks(NameLettering());
  // The same check finds the crack a too narrow gap leaves between two strokes.
  Lettering crowded = NameLettering();
  crowded.text = "MM";
  crowded.style.gap = 1.2;
  crowded.style.close = 0;
  const Raster r = Draw(crowded.text, crowded.style);
  int cracks = 0;
  for (int y = 0; y < r.height; ++y)
    for (int x = 1; x + 1 < r.width; ++x)
      cracks += r.At(x - 1, y) == TextMark::kFace && r.At(x, y) == TextMark::kOutline &&
                r.At(x + 1, y) == TextMark::kFace;
  EXPECT_GT(cracks, 0);
}

TEST(Painter, EveryPineShowsAtLeastThreeTones) {
  const auto picture = PaintScene();
  ASSERT_EQ(0, std::memcmp(picture.data(), IntroPicture, kPictureBytes)) << "the stored picture is the painter's";
  const std::vector<int> pine_of = PineMap();
  std::vector<std::set<uint8_t>> tones;
  for (size_t at = 0; at < pine_of.size(); ++at) {
    if (pine_of[at] < 0) continue;
    if (tones.size() <= static_cast<size_t>(pine_of[at])) tones.resize(static_cast<size_t>(pine_of[at]) + 1);
    tones[static_cast<size_t>(pine_of[at])].insert(picture[kPicturePaletteBytes + at]);
  }
  ASSERT_GE(tones.size(), 6u);
  for (size_t i = 0; i < tones.size(); ++i) EXPECT_GE(tones[i].size(), 3u) << "pine " << i;
}

}  // namespace
