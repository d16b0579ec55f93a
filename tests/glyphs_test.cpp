// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The fonts against outside renderers of the IBM PC shapes: ansilove draws the
// title and closing screens as the headless PNG snapshots show them, and
// FreeType draws the intro's words in the PC BIOS font as the intro puts them.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../tools/png_read.h"
#include "headless_run.h"

namespace {

namespace fs = std::filesystem;

PngPixels LoadPng(const fs::path& path) {
  PngPixels png;
  std::string error;
  EXPECT_TRUE(ReadPng(path.string(), png, error)) << error;
  return png;
}

// The cells of a snapshot as text-mode memory holds them.
std::string Cells(const Snapshot& snap) {
  std::string cells;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      cells += static_cast<char>(snap.Char(column, row));
      cells += static_cast<char>(snap.Attr(column, row));
    }
  }
  return cells;
}

// ansilove's picture of 80-column cells in the IBM PC 80x25 font, the ninth
// column drawn as the VGA draws it.
PngPixels Ansilove(const fs::path& dir, const std::string& name, const std::string& cells) {
  std::ofstream(dir / (name + ".bin"), std::ios::binary) << cells;
  const std::string command = "ansilove -q -t bin -c 80 -b 9 -f 80x25 -o '" + (dir / (name + "-ansilove.png")).string() +
                              "' '" + (dir / (name + ".bin")).string() + "' >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return LoadPng(dir / (name + "-ansilove.png"));
}

// The 9x16 cells (column, row from 1) where the two pictures differ in any pixel.
std::vector<std::string> DifferentCells(const PngPixels& ours, const PngPixels& theirs, int skip_column, int skip_row) {
  std::vector<std::string> cells;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (column == skip_column && row == skip_row) continue;
      bool same = true;
      for (int y = (row - 1) * 16; y < row * 16 && same; ++y) {
        for (int x = (column - 1) * 9; x < column * 9 && same; ++x) {
          same = std::equal(ours.At(x, y), ours.At(x, y) + 3, theirs.At(x, y));
        }
      }
      if (!same) cells.push_back(std::to_string(column) + "," + std::to_string(row));
    }
  }
  return cells;
}

// The cells where a snapshot differs from a stored screen's 4 000 bytes (a stored
// 0 shows as the blank 32, as the snapshot reads it back).
std::vector<std::string> ChangedCells(const std::string& cells, const std::string& stored) {
  std::vector<std::string> changed;
  for (size_t i = 0; i + 1 < cells.size(); i += 2) {
    const char stored_char = stored[i] == '\0' ? ' ' : stored[i];
    if (cells[i] != stored_char || cells[i + 1] != stored[i + 1]) {
      changed.push_back(std::to_string(i / 2 % 80 + 1) + "," + std::to_string(i / 160 + 1) + ":" + cells[i]);
    }
  }
  return changed;
}

// Both screens are shown with the DAC's mode 3 colours, which at 8 bits (0, 85,
// 170, 255 from 0, 21, 42, 63) are ansilove's 16 colours: so the pictures must
// be the same pixel for pixel, the ninth column of C0h..DFh included.
TEST(Glyphs, TitleAndClosingScreensAreAnsilovesIbmPcRendering) {
  const HeadlessResult run = RunHeadless("idle\nsnap title\n" + kToMainMenu + "key ESC\n");
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  const std::string exporting = "cd '" + run.dir.string() + "' && '" GVH_BINARY "' --export-content=exported";
  ASSERT_EQ(std::system(exporting.c_str()), 0);

  struct Case {
    const char* snapshot;
    const char* stored;
    size_t runners;  // underscores the title's runners have put on blank cells
  };
  for (const Case c : {Case{"title", "title-screen.bin", 12}, Case{"final", "closing-screen.bin", 0}}) {
    const Snapshot snap = run.Snap(c.snapshot);
    const std::string cells = Cells(snap);
    const std::string stored = ReadFile(run.dir / "exported" / c.stored).substr(6);
    const std::vector<std::string> changed = ChangedCells(cells, stored);
    EXPECT_LE(changed.size(), c.runners) << c.snapshot;
    for (const std::string& cell : changed) EXPECT_EQ(cell.back(), '_') << c.snapshot << " " << cell;
    for (size_t i = 1; i < cells.size(); i += 2) ASSERT_EQ(cells[i] & 0x80, 0) << c.snapshot;  // no blink bit

    const PngPixels ours = LoadPng(run.dir / (std::string(c.snapshot) + ".png"));
    const PngPixels theirs = Ansilove(run.dir, c.snapshot, cells);
    ASSERT_EQ(ours.width, 720);
    ASSERT_EQ(ours.height, 400);
    ASSERT_EQ(theirs.width, 720);
    ASSERT_EQ(theirs.height, 400);
    // ansilove draws no cursor: the cell under a visible one is left out.
    const int skip_column = snap.cursor_visible ? snap.cursor_column : 0;
    const std::vector<std::string> different = DifferentCells(ours, theirs, skip_column, snap.cursor_row);
    EXPECT_TRUE(different.empty()) << c.snapshot << ": " << different.size() << " cells differ, the first at "
                                   << different.front();
  }
}

// The lit pixels of `text` drawn in the 8x8 font by FreeType on a 320 x 8 band,
// its first character in the cell at x = first.
std::vector<bool> FreetypeBand(const std::string& text, int first) {
  std::vector<bool> band(320 * 8, false);
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Face(library, GVH_ROM_FONT, 0, &face), 0) << GVH_ROM_FONT;
  if (face == nullptr) return band;
  FT_Set_Pixel_Sizes(face, 0, 8);
  const int baseline = static_cast<int>(face->size->metrics.ascender >> 6);
  int pen = first;
  for (const char ch : text) {
    EXPECT_EQ(FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
    const FT_GlyphSlot slot = face->glyph;
    for (unsigned int r = 0; r < slot->bitmap.rows; ++r) {
      for (unsigned int k = 0; k < slot->bitmap.width; ++k) {
        const unsigned char bits = slot->bitmap.buffer[static_cast<int>(r) * slot->bitmap.pitch + static_cast<int>(k / 8)];
        const int x = pen + slot->bitmap_left + static_cast<int>(k);
        const int y = baseline - slot->bitmap_top + static_cast<int>(r);
        if ((bits & (0x80 >> (k % 8))) != 0 && x >= 0 && x < 320 && y >= 0 && y < 8) band[static_cast<size_t>(y * 320 + x)] = true;
      }
    }
    pen += static_cast<int>(slot->advance.x >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return band;
}

// Each word snapped in the middle of its half-second pause, when it alone is lit:
// every pixel of the 640 x 400 picture (each frame pixel doubled) is lit exactly
// where FreeType's rendering of the word lights it on rows 80..87.
TEST(Glyphs, IntroWordsAreThePcBiosShapes) {
  // A word's 64 fade steps last 64 frames of 1 / 70.086 s; the next comes after 500 ms.
  const HeadlessResult run = RunHeadless("run 1163\nsnap word0\nrun 1413\nsnap word1\nrun 1413\nsnap word2\n"
                                         "run 1413\nsnap word3\n" + kToMainMenu + "key ESC\n");
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  const std::string words[4] = {"Welcome", "To", "Glimmervoxhaven", "Issue #2"};
  for (int w = 0; w < 4; ++w) {
    const std::string& text = words[w];
    const int first = (300 - 8 * static_cast<int>(text.size())) / 2 + 8;
    const std::vector<bool> band = FreetypeBand(text, first);
    const PngPixels ours = LoadPng(run.dir / ("word" + std::to_string(w) + ".png"));
    ASSERT_EQ(ours.width, 640);
    ASSERT_EQ(ours.height, 400);
    std::set<int> wrong_cells;  // the word's characters from 0; -1 for anywhere else
    int lit = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 640; ++x) {
        const uint8_t* p = ours.At(x, y);
        const bool on = p[0] != 0 || p[1] != 0 || p[2] != 0;
        const int fy = y / 2 - 80;
        const bool want = fy >= 0 && fy < 8 && band[static_cast<size_t>(fy * 320 + x / 2)];
        const int character = x / 2 - first;
        const bool in_word = fy >= 0 && fy < 8 && character >= 0 && character < 8 * static_cast<int>(text.size());
        if (on != want) wrong_cells.insert(in_word ? character / 8 : -1);
        lit += on;
      }
    }
    EXPECT_TRUE(wrong_cells.empty()) << text << ": " << wrong_cells.size() << " of " << text.size()
                                     << " characters differ";
    EXPECT_GT(lit, 4 * 8 * static_cast<int>(text.size())) << text;
  }
}

}  // namespace
