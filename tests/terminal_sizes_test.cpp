// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// Whatever size a terminal claims (cells, pixels a cell), the layouts stay
// inside the largest drawn area and the largest picture, and what goes out is
// drawn there: the sizes a hostile or broken terminal gives included.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

#include "frontends/terminal/mosaic.h"
#include "frontends/terminal/output.h"
#include "frontends/terminal/picture.h"
#include "terminal_look.h"

namespace {

// Crossed with itself and with the cell sizes below, this makes 10 x 10 x 14 x 14 = 19600 claims a
// mode. 24 is one short of the 25 rows the front-end draws on, 80 just enough columns, 641 one
// more than the largest drawn area has.
const int kCellCounts[] = {INT_MIN, -5, 0, 1, 24, 80, 641, 10000, 65535, INT_MAX};
// Used for widths and heights alike, so the limits of both are here: 64 is the widest plausible
// cell and 128 the tallest, with 65 and 129 one past them.
const int kCellPixels[] = {INT_MIN, -1, 0, 1, 2, 10, 64, 65, 128, 129, 2365, 6500, 65535, INT_MAX};

// Runs `check` for every claim: each mode, cell count and cell size above.
template <typename Check>
void ForEveryClaim(std::initializer_list<PictureMode> modes, Check check) {
  for (const PictureMode mode : modes) {
    for (const int columns : kCellCounts) {
      for (const int rows : kCellCounts) {
        for (const int width : kCellPixels) {
          for (const int height : kCellPixels) {
            // A failure names the claim it came from, but not the mode, which is left out of the
            // text.
            SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows) + " cells of " + std::to_string(width) +
                         "x" + std::to_string(height));
            check(columns, rows, Look(mode, width, height));
            // A failed ASSERT inside `check` returns from that call only. Without this line the
            // sweep would go on and could report the same fault thousands of times.
            if (::testing::Test::HasFatalFailure()) return;
          }
        }
      }
    }
  }
}

// The screens made below point into this object's own buffers, so a Frame has to outlive every
// pc::Screen taken from it.
struct Frame {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(pc::kFrameBytes, 0);
  std::vector<uint8_t> text = std::vector<uint8_t>(pc::kTextPageBytes, 0);
  std::array<uint8_t, 768> dac{};
  Frame() {
    // Seven values from 0 to 180. 320 is no multiple of 7, so each row starts 5 steps further on
    // than the one above, and neighbouring pixels always differ.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 7 * 30);
    // DAC components have six bits, so they stay within 0 to 63.
    for (size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(i % 64);
    // A text page holds pairs of character and attribute. 0x1F is bright white on blue, so no cell
    // is blank.
    for (size_t i = 0; i < text.size(); i += 2) text[i] = 'A', text[i + 1] = 0x1F;
  }
  pc::Screen Graphics() const {
    return {pc::VideoMode::kGraphics, nullptr, pixels.data(), &dac, pc::CursorState{}, false};
  }
  pc::Screen Text() const { return {pc::VideoMode::kText, text.data(), nullptr, &dac, pc::CursorState{}, false}; }
};

// Every cursor position (CSI row ; column H) in `out`, 1-based.
std::vector<std::pair<int, int>> CursorMoves(const std::string& out) {
  std::vector<std::pair<int, int>> moves;
  for (size_t i = out.find("\x1b["); i != std::string::npos; i = out.find("\x1b[", i + 2)) {
    // The first byte that is neither digit nor semicolon ends the sequence. For a mode switch such
    // as CSI ?2026h that is the question mark, so it is passed over.
    const size_t end = out.find_first_not_of("0123456789;", i + 2);
    if (end == std::string::npos || out[end] != 'H') continue;
    const std::string numbers = out.substr(i + 2, end - i - 2);
    const size_t semicolon = numbers.find(';');
    // A bare CSI H, or one with a row only, is not counted. Those that are need both numbers, as
    // stoi throws on an empty string.
    if (semicolon == std::string::npos) continue;
    moves.emplace_back(std::stoi(numbers.substr(0, semicolon)), std::stoi(numbers.substr(semicolon + 1)));
  }
  return moves;
}

// Every cursor move in `out` lands inside `area` (1-based rows and columns).
void ExpectMovesInside(const std::string& out, const DrawnArea& area) {
  const auto moves = CursorMoves(out);
  // With no moves at all the loop below would check nothing and pass.
  ASSERT_FALSE(moves.empty());
  for (const auto& [row, column] : moves) {
    // The area counts from 0 and the moves from 1, hence greater-than at the near edge and
    // less-or-equal at the far one: a top of 4800 with 400 rows allows rows 4801 to 5200.
    EXPECT_GT(row, area.top);
    EXPECT_LE(row, area.top + area.rows);
    EXPECT_GT(column, area.left);
    EXPECT_LE(column, area.left + area.columns);
  }
}

TEST(TerminalSizes, ThePictureLayoutIsBoundedForAnySizeClaimed) {
  ForEveryClaim({PictureMode::kSixel, PictureMode::kKitty}, [](int columns, int rows, const TermLook& look) {
    const PictureLayout l = FitPicture(columns, rows, look);
    // Implausible claims must have been replaced by the time the layout is made, since the cell
    // size checked is the layout's own and not the one claimed.
    ASSERT_TRUE(PlausibleCell(l.cell_width, l.cell_height));
    ASSERT_GE(l.width, 4);
    ASSERT_LE(l.width, kMaxPictureSidePx);
    // Rounded down: a width of 702 gives 526.
    ASSERT_EQ(l.height, l.width * 3 / 4);
    ASSERT_GE(l.x, 0);
    ASSERT_GE(l.y, 0);
    ASSERT_GE(l.first_column, 0);
    ASSERT_LT(l.first_column, l.end_column);
    ASSERT_GE(l.first_row, 0);
    ASSERT_LT(l.first_row, l.end_row);
    // Smaller claims cannot be held to this: the layout keeps at least one cell, so with 0 columns
    // its end already lies past the terminal.
    if (columns >= 80 && rows >= 25) {  // the sizes the front-end draws on
      ASSERT_LE(l.end_column, std::min(columns, kMaxDrawnColumns));
      ASSERT_LE(l.end_row, std::min(rows, kMaxDrawnRows));
    }
  });
}

TEST(TerminalSizes, TheMosaicBoxIsBoundedForAnySizeClaimed) {
  ForEveryClaim({PictureMode::kHalves, PictureMode::kQuadrants, PictureMode::kSextants},
                [](int columns, int rows, const TermLook& look) {
                  const MosaicBox box = FitMosaic(columns, rows, look);
                  ASSERT_GE(box.columns, 1);
                  ASSERT_GE(box.pixel_rows, 1);
                  ASSERT_GE(box.left, 0);
                  ASSERT_GE(box.top, 0);
                  // The box is never smaller than one column and one pixel row, so it cannot fit
                  // where there are no cells.
                  if (columns >= 1 && rows >= 1) {
                    ASSERT_LE(box.left + box.columns, std::min(columns, kMaxDrawnColumns));
                    // `down` pixel rows share a cell, and a part-filled cell counts whole: 100
                    // pixel rows at 3 a cell take 34 rows.
                    ASSERT_LE(box.top + (box.pixel_rows + box.down - 1) / box.down, std::min(rows, kMaxDrawnRows));
                  }
                });
}

TEST(TerminalSizes, ALargeTerminalIsDrawnInTheCentredLargestArea) {
  struct Case {
    int columns, rows;
    DrawnArea want;
  };
  // The margin is halved rounding down, so at 641 x 401 the spare column and row fall to the right
  // and below, and the area still starts at 0.
  const Case cases[] = {
      {80, 25, {0, 0, 80, 25}},
      {640, 400, {0, 0, 640, 400}},
      {641, 401, {0, 0, 640, 400}},
      {10000, 10000, {(10000 - 640) / 2, (10000 - 400) / 2, 640, 400}},
      {65535, 65535, {(65535 - 640) / 2, (65535 - 400) / 2, 640, 400}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const DrawnArea a = AreaFor(c.columns, c.rows);
    EXPECT_EQ(a.left, c.want.left) << c.columns;
    EXPECT_EQ(a.top, c.want.top) << c.rows;
    EXPECT_EQ(a.columns, c.want.columns) << c.columns;
    EXPECT_EQ(a.rows, c.want.rows) << c.rows;
  }
  // A frame asked for more cells than that has the largest area's.
  const Frame f;
  // The size goes in directly, without AreaFor, so the limit must hold in ComposeFrame too.
  const TermFrame huge = ComposeFrame(f.Graphics(), 65535, 65535, Look(PictureMode::kHalves, 0, 0));
  EXPECT_EQ(huge.columns, kMaxDrawnColumns);
  EXPECT_EQ(huge.rows, kMaxDrawnRows);
  EXPECT_EQ(huge.cells.size(), static_cast<size_t>(kMaxDrawnColumns * kMaxDrawnRows));
}

TEST(TerminalSizes, CellsAndPicturesGoWhereTheAreaIs) {
  const Frame f;
  // This area starts at column 4680 and row 4800, so an encoder that ignored the origin would put
  // its moves outside it.
  const DrawnArea area = AreaFor(10000, 10000);
  for (const bool graphics : {false, true}) {
    TermOutput terminal;
    terminal.origin_column = area.left;
    terminal.origin_row = area.top;
    const TermLook look = Look(PictureMode::kQuadrants, 0, 0);
    std::string out;
    EncodeFrame(terminal, ComposeFrame(graphics ? f.Graphics() : f.Text(), area.columns, area.rows, look), out, look);
    ExpectMovesInside(out, area);
  }
  for (const PictureMode mode : {PictureMode::kSixel, PictureMode::kKitty}) {
    // A new output for each mode: one that had already sent this frame could send nothing, and the
    // check needs moves to look at.
    PictureOutput picture;
    picture.origin_column = area.left;
    picture.origin_row = area.top;
    std::string out;
    EncodePicture(picture, f.Graphics(), Look(mode, 4, 8), area.columns, area.rows, out);
    ExpectMovesInside(out, area);
  }
}

// The largest image values in the sixel raster attributes or the kitty keys.
int LargestSide(const std::string& out, PictureMode mode) {
  // Stays 0 when no image is found, which the caller takes as a failure.
  int largest = 0;
  if (mode == PictureMode::kSixel) {
    for (size_t i = out.find("\x1bP9;1q\"1;1;"); i != std::string::npos; i = out.find("\x1bP9;1q\"1;1;", i + 1)) {
      // 11 is the length of the prefix searched for. stoi stops at the semicolon after the width,
      // and the height follows that.
      size_t at = i + 11;
      const int width = std::stoi(out.substr(at));
      at = out.find(';', at) + 1;
      largest = std::max({largest, width, std::stoi(out.substr(at))});
    }
  } else {
    // Base64 has no commas, so image data cannot be mistaken for a key.
    for (const char* key : {",s=", ",v="}) {
      for (size_t i = out.find(key); i != std::string::npos; i = out.find(key, i + 1)) {
        largest = std::max(largest, std::stoi(out.substr(i + 3)));
      }
    }
  }
  return largest;
}

TEST(TerminalSizes, HostileCellSizesSendABoundedPicture) {
  const Frame f;
  struct Case {
    PictureMode mode;
    int cell_width, cell_height, columns, rows;
    int at_most;
  };
  // 800 is 80 columns of 10 pixels, the widest a picture can be once the claimed cells are
  // replaced.
  const Case cases[] = {
      // Not plausible: a VT340's cells, 10 x 20, in 80 x 25.
      {PictureMode::kKitty, 6500, 6500, 80, 25, 800},
      {PictureMode::kSixel, 2365, 2365, 80, 25, 800},
      {PictureMode::kSixel, 65535, 65535, 80, 25, 800},
      {PictureMode::kKitty, 819, 2621, 80, 25, 800},
      // The largest plausible cells in a huge terminal: the largest picture.
      {PictureMode::kKitty, 64, 128, 65535, 65535, kMaxPictureSidePx},
  };
  for (const Case& c : cases) {
    PictureOutput picture;
    std::string out;
    EncodePicture(picture, f.Graphics(), Look(c.mode, c.cell_width, c.cell_height), c.columns, c.rows, out);
    const int side = LargestSide(out, c.mode);
    EXPECT_GT(side, 0) << c.cell_width;
    // 128 is two cells of the widest plausible 64 pixels, so the first rows may reach 928.
    EXPECT_LE(side, c.at_most + 128) << c.cell_width;  // a picture's cells, a part cell on each side at most
  }
}

}  // namespace
