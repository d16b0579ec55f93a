// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The web page's screen as text (its mirror for screen readers, its reading
// view) and the softened flash for reduced motion.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/web/flash.h"
#include "frontends/web/screen_text.h"

namespace {

// Builds a text page and palette in memory, without running the machine, and feeds them to the web
// page's text and flash functions. Tests write code page 437 cells with Put, wrap them with
// Screen, and split the resulting text with Lines. The flash tests need no screen and work on bare
// palettes of 768 components.
struct TestScreen {
  std::array<uint8_t, pc::kTextPageBytes> text{};
  std::array<uint8_t, pc::kFrameBytes> pixels{};
  std::array<uint8_t, 768> dac{};

  TestScreen() {
    for (size_t i = 0; i < text.size(); i += 2) {
      // Untouched cells must read as spaces of attribute 07h; the row checks count on that beside
      // the text they put.
      text[i] = ' ';
      text[i + 1] = 0x07;
    }
  }
  // Row and column are 0-based, so (24, 79) is the last cell. Text past column 79 runs on into the
  // next row, and must end within the page.
  void Put(int row, int column, const std::string& cp437, uint8_t attribute = 0x07) {
    for (size_t i = 0; i < cp437.size(); ++i) {
      const size_t at = static_cast<size_t>((row * pc::kTextColumns + column) + static_cast<int>(i)) * 2;
      text[at] = static_cast<uint8_t>(cp437[i]);
      text[at + 1] = attribute;
    }
  }
  pc::Screen Screen(pc::VideoMode mode = pc::VideoMode::kText) const {
    // The result points into this object's arrays, so the TestScreen must outlive it.
    return pc::Screen{mode, text.data(), pixels.data(), &dac, pc::CursorState{}, false};
  }
};

// A newline at the very end adds no empty line, while blank lines in between are kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(WebScreenText, RowsAsUnicodeThenAttributes) {
  TestScreen s;
  s.Put(0, 0, "Caf\x82 \xFF\xDB", 0x4F);
  s.Put(24, 79, "x", 0x1E);
  const std::vector<std::string> lines = Lines(ScreenText(s.Screen()));
  // The mode line, then 25 rows of text at 1 to 25, then their attributes at 26 to 50.
  ASSERT_EQ(lines.size(), 1u + 25 + 25);
  EXPECT_EQ(lines[0], "mode 3");
  // Lengths here are UTF-8 bytes: these eight cells take twelve.
  EXPECT_EQ(lines[1].substr(0, 12), "Caf\u00e9 \u00a0\u2588 ");
  EXPECT_EQ(lines[25], std::string(79, ' ') + "x");
  EXPECT_EQ(lines[26].substr(0, 16), "4f4f4f4f4f4f4f07");
  // Two hex digits per cell, so digit 156 starts column 78: an untouched 07, then the 1e of the
  // last cell.
  EXPECT_EQ(lines[50].substr(156), "071e");
  EXPECT_EQ(Lines(ScreenText(s.Screen(pc::VideoMode::kGraphics)))[0], "mode 13h");
}

TEST(WebScreenText, TheArticleTheViewerShowsWhole) {
  TestScreen s;
  s.Put(6, 0, "TITLE");  // the frame's labels
  s.Put(6, 39, "AUTHOR");
  s.Put(6, 6, "The X-Philo");
  s.Put(6, 46, "Dr.Phaze");
  s.Put(6, 71, "[ 18/ 87]");
  const std::vector<std::string> lines = Lines(ShownArticleText(s.Screen()));
  // Only one row of the screen was filled, so the body must come from the article that the title
  // names.
  ASSERT_GT(lines.size(), 40u);
  EXPECT_EQ(lines[0], "The X-Philo");
  EXPECT_EQ(lines[1], "Dr.Phaze");
  // The viewer's line 3: the body's first line that is not empty.
  EXPECT_EQ(lines[2], "Avertissement : ce texte parle de philosophie. Les");
  EXPECT_EQ(lines[3], "coders allergiques peuvent retourner \u00e0 leurs rasters,");
  EXPECT_EQ(lines.back(), "qu'il a raison.");
}

TEST(WebScreenText, NoArticleWithoutTheIndicatorOrAKnownTitle) {
  struct Case {
    const char* title;
    const char* indicator;
  };
  // Each case spoils one thing: the indicator is missing or lacks its slash, or the title is
  // unknown, empty, a letter short or a letter long. Only an exact title counts.
  for (const Case& c : {Case{"The X-Philo", ""}, Case{"The X-Philo", "[ 18 87]"}, Case{"No Such Title", "[ 18/ 87]"},
                        Case{"", "[ 18/ 87]"}, Case{"The X-Phil", "[ 18/ 87]"}, Case{"The X-Philo2", "[ 18/ 87]"}}) {
    TestScreen s;
    s.Put(6, 6, c.title);
    s.Put(6, 71, c.indicator);
    EXPECT_EQ(ShownArticleText(s.Screen()), "") << c.title << " " << c.indicator;
  }
  TestScreen s;
  s.Put(6, 6, "The X-Philo");
  s.Put(6, 71, "[ 18/ 87]");
  // Title and indicator are both good here; the graphics mode alone must rule the article out.
  EXPECT_EQ(ShownArticleText(s.Screen(pc::VideoMode::kGraphics)), "");
}

// A palette faded toward white by share t (0..64, as the fades step).
std::array<uint8_t, 768> TowardWhite(const std::array<uint8_t, 768>& palette, int t) {
  std::array<uint8_t, 768> faded{};
  // Whole-number steps toward 63: a component of 21 at t 32 gives 21 + 42 * 32 / 64 = 42. At t 0
  // nothing changes, at 64 all are 63.
  for (size_t i = 0; i < palette.size(); ++i) faded[i] = static_cast<uint8_t>(palette[i] + (63 - palette[i]) * t / 64);
  return faded;
}

TEST(WebFlash, ABlackInThePaletteShowsItUnchangedAndWhiteAsTheGrey) {
  std::array<uint8_t, 768> picture{};
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7 % 64);
  // Makes colour 0 a true black; the formula alone would leave it at 0, 7, 14.
  picture[0] = picture[1] = picture[2] = 0;
  EXPECT_EQ(SoftenFlash(picture), picture);
  std::array<uint8_t, 768> white{};
  white.fill(63);
  std::array<uint8_t, 768> grey{};
  grey.fill(kSoftFlashLevel);
  EXPECT_EQ(SoftenFlash(white), grey);
  // On the way: the picture's own fade, toward the grey instead of white.
  for (const int t : {8, 32, 56}) {
    const std::array<uint8_t, 768> shown = SoftenFlash(TowardWhite(picture, t));
    for (size_t i = 0; i < shown.size(); ++i) {
      const double want = picture[i] + (kSoftFlashLevel - picture[i]) * t / 64.0;
      // The faded palette was already cut to whole numbers, 7.875 to 7 for black at t 8, so an
      // exact match can't be asked for.
      EXPECT_NEAR(shown[i], want, 1.0) << "t " << t << " component " << i;
    }
  }
}

}  // namespace
