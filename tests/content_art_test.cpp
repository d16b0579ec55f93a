// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The built-in screens, picture and intro words hold the properties the magazine relies
// on, and the build tools refuse content that breaks them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "frontends/common/export_content.h"
#include "content/intro_words.h"
#include "content/picture.h"
#include "content/screens.h"

namespace {

namespace fs = std::filesystem;

// Reads the built-in screens cell by cell and the picture byte by byte, then runs the export
// function and the command-line tools on files in temporary directories. Screen tests go through
// At, which turns a column and row into a character code and an attribute; picture tests use the
// palette bytes and PixelAt. Tool tests first show that good input passes, then change something
// and expect a non-zero status, usually with a matching message. FreshDir must come before
// RunTool, which captures the tool's messages in a file inside that directory.
struct Cell {
  uint8_t code;
  uint8_t attribute;
};

// Column and row count from 1, as the console counts them.
Cell At(const uint8_t* screen, int column, int row) {
  // Cells are stored row by row, two bytes each, code first. Column 40 of row 8 lies (7 * 80 + 39)
  // * 2 = 1198 bytes past the header. Nothing checks the range, so callers must keep to columns
  // 1-80 and rows 1-25.
  const size_t at = kTextScreenHeaderBytes + static_cast<size_t>(((row - 1) * 80 + column - 1) * 2);
  return {screen[at], screen[at + 1]};
}

// Both ends are included, so columns 28 to 51 give 24 characters. Only the codes are kept; colours
// need a separate check.
std::string Text(const uint8_t* screen, int row, int from, int to) {
  std::string text;
  for (int c = from; c <= to; ++c) text += static_cast<char>(At(screen, c, row).code);
  return text;
}

// The attribute must match even though a space shows no foreground: 0x07 would fail here. EXPECT
// rather than ASSERT lets one run list each wrong cell.
void ExpectBlankRows(const uint8_t* screen, int first, int last, const char* name) {
  for (int r = first; r <= last; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const Cell cell = At(screen, c, r);
      EXPECT_TRUE(cell.code == ' ' && cell.attribute == 0x0F)
          << name << " row " << r << " column " << c << " is not a space, white on black";
    }
  }
}

// 80 x character 196: white at the ends, light grey next to them, dark grey between.
void ExpectRule(const uint8_t* screen, int row, const char* name) {
  for (int c = 1; c <= 80; ++c) {
    // Attribute by column: 1 and 80 give 0x0F, 2 and 79 give 0x07, and 3 to 78 give 0x08.
    const uint8_t shade = (c == 1 || c == 80) ? 0x0F : (c == 2 || c == 79) ? 0x07 : 0x08;
    EXPECT_EQ(At(screen, c, row).code, 196) << name << " row " << row << " column " << c;
    EXPECT_EQ(At(screen, c, row).attribute, shade) << name << " row " << row << " column " << c;
  }
}

// Pairs a screen with the name that failure messages print; the bytes are borrowed from the
// built-in arrays.
struct NamedScreen {
  const char* name;
  const uint8_t* bytes;
};

const NamedScreen kScreens[] = {
    {"TitleScreen", TitleScreen},
    {"ArticleFrameScreen", ArticleFrameScreen},
    {"ClosingScreen", ClosingScreen},
};

TEST(ContentArt, ScreensHaveTheHeaderAndOnlyTheAllowedColours) {
  for (const NamedScreen& s : kScreens) {
    // Header fields are 16 bits, low byte first: width, height, then the size of the cell data.
    // 4000 is 80 * 25 * 2, stored as 160 and 15, since 160 + 15 * 256 = 4000.
    EXPECT_EQ(s.bytes[0] | (s.bytes[1] << 8), 80) << s.name;
    EXPECT_EQ(s.bytes[2] | (s.bytes[3] << 8), 25) << s.name;
    EXPECT_EQ(s.bytes[4] | (s.bytes[5] << 8), 4000) << s.name;
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        const uint8_t a = At(s.bytes, c, r).attribute;
        // The low four bits are the foreground and the high four the background, so 0x4C means 12
        // on 4. Because bit 7 stays in the background value, an attribute with it set gives 8 or
        // more and fails the check below.
        const int fg = a & 15, bg = a >> 4;
        EXPECT_TRUE(bg == 0 || bg == 4 || bg == 6) << s.name << " row " << r << " column " << c;
        EXPECT_TRUE(fg == 4 || fg == 6 || fg == 7 || fg == 8 || fg == 12 || fg == 15)
            << s.name << " row " << r << " column " << c;
      }
    }
  }
}

TEST(ContentArt, TitleScreenLeavesTheRunnersTheirCells) {
  ExpectBlankRows(TitleScreen, 13, 16, "TitleScreen");
  ExpectBlankRows(TitleScreen, 20, 24, "TitleScreen");
  ExpectRule(TitleScreen, 25, "TitleScreen");
  // The blank and rule checks above already exclude underscores from their own rows; this loop
  // adds the credit rows, 17 to 19.
  for (int r = 13; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) EXPECT_NE(At(TitleScreen, c, r).code, '_') << r << "," << c;
  }
  // Credits: inside columns 28-51, spaces on black around them.
  EXPECT_EQ(Text(TitleScreen, 17, 28, 51), "Glimmervoxhaven Issue #2");
  EXPECT_NE(Text(TitleScreen, 18, 28, 51).find("Vexel"), std::string::npos);
  // The reader is Maelstrom's, as the editorial, the member list and the hidden page say.
  EXPECT_EQ(Text(TitleScreen, 19, 28, 51), "Reader v2.0 by Maelstrom");
  for (int r = 17; r <= 19; ++r) {
    EXPECT_NE(Text(TitleScreen, r, 28, 51), std::string(24, ' ')) << "row " << r;
    for (int c = 1; c <= 80; ++c) {
      const Cell cell = At(TitleScreen, c, r);
      // Outside the credit columns only spaces may stand. The next check then holds for any space
      // in the row, including gaps between words: its background must be black, while its
      // foreground is left free, unlike in ExpectBlankRows.
      if (c < 28 || c > 51) {
        EXPECT_EQ(cell.code, ' ') << r << "," << c;
      }
      if (cell.code == ' ') {
        EXPECT_EQ(cell.attribute >> 4, 0) << r << "," << c;
      }
    }
  }
}

TEST(ContentArt, TitleScreenBoxesAndSubtitle) {
  // Each box is two rows high with nothing between: rows 1-2 and 11-12. The top row holds corners
  // 218 and 191, the bottom row 192 and 217, and 196 joins them.
  for (int top : {1, 11}) {
    EXPECT_EQ(At(TitleScreen, 1, top).code, 218);
    EXPECT_EQ(At(TitleScreen, 80, top).code, 191);
    EXPECT_EQ(At(TitleScreen, 1, top + 1).code, 192);
    EXPECT_EQ(At(TitleScreen, 80, top + 1).code, 217);
    EXPECT_EQ(At(TitleScreen, 1, top).attribute, 0x0F);
    EXPECT_EQ(At(TitleScreen, 80, top + 1).attribute, 0x0F);
    for (int c = 2; c <= 79; ++c) {
      EXPECT_EQ(At(TitleScreen, c, top).code, 196);
      EXPECT_EQ(At(TitleScreen, c, top + 1).code, 196);
    }
  }
  // Small squares at columns 10 and 71 enclose the 60 columns searched for the issue number.
  EXPECT_EQ(At(TitleScreen, 10, 10).code, 254);
  EXPECT_EQ(At(TitleScreen, 71, 10).code, 254);
  EXPECT_NE(Text(TitleScreen, 10, 11, 70).find("# 2"), std::string::npos);
}

TEST(ContentArt, FrameScreenKeepsTheViewerArea) {
  EXPECT_EQ(Text(ArticleFrameScreen, 7, 1, 5), "TITLE");
  EXPECT_EQ(Text(ArticleFrameScreen, 7, 40, 45), "AUTHOR");
  for (int c = 1; c <= 80; ++c) {
    const Cell cell = At(ArticleFrameScreen, c, 7);
    // The header row is light grey through the end of the second label and white from column 46.
    // The colour is checked on blank cells too, so the space after TITLE must be grey as well.
    EXPECT_EQ(cell.attribute, c <= 45 ? 0x07 : 0x0F) << "column " << c;
    // Columns 6-39 and 46-80 must be empty, leaving room for text after each label.
    const bool label = c <= 5 || (c >= 40 && c <= 45);
    if (!label) {
      EXPECT_EQ(cell.code, ' ') << "column " << c;
    }
  }
  ExpectRule(ArticleFrameScreen, 8, "ArticleFrameScreen");
  // Together with the header row and the two rules, this settles all of the frame below the logo,
  // rows 7 to 25.
  ExpectBlankRows(ArticleFrameScreen, 9, 24, "ArticleFrameScreen");
  ExpectRule(ArticleFrameScreen, 25, "ArticleFrameScreen");
}

TEST(ContentArt, ClosingScreenLeavesRoomForThePrompt) {
  ExpectBlankRows(ClosingScreen, 1, 2, "ClosingScreen");
  ExpectBlankRows(ClosingScreen, 22, 25, "ClosingScreen");
  // Each triple is row, left column, right column. Both pairs of squares are centred on column 40:
  // (16 + 64) / 2 and (20 + 60) / 2.
  for (const auto& [row, left, right] : {std::array{3, 16, 64}, std::array{21, 20, 60}}) {
    EXPECT_EQ(At(ClosingScreen, left, row).code, 254);
    EXPECT_EQ(At(ClosingScreen, right, row).code, 254);
    EXPECT_EQ(At(ClosingScreen, left, row).attribute, 0x08);
    EXPECT_EQ(At(ClosingScreen, right, row).attribute, 0x08);
  }
}

TEST(ContentArt, TheSameLogoOnAllThreeScreens) {
  int drawn = 0;
  // The logo is six rows high and starts at row 3, 6 or 1 depending on the screen. The last pass,
  // i = 5, compares title row 8 with closing row 11 and frame row 6.
  for (int i = 0; i < 6; ++i) {
    for (int c = 1; c <= 80; ++c) {
      const Cell title = At(TitleScreen, c, 3 + i);
      const Cell closing = At(ClosingScreen, c, 6 + i);
      const Cell frame = At(ArticleFrameScreen, c, 1 + i);
      EXPECT_TRUE(title.code == closing.code && title.attribute == closing.attribute)
          << "closing row " << 6 + i << " column " << c;
      // The frame may run a horizontal line through the empty cells of the logo's first and last
      // rows. Such a cell is excused from the colour comparison too; elsewhere code and attribute
      // must both match.
      const bool rule_filled = (i == 0 || i == 5) && title.code == ' ' && frame.code == 196;
      EXPECT_TRUE(rule_filled || (title.code == frame.code && title.attribute == frame.attribute))
          << "frame row " << 1 + i << " column " << c;
      const bool shade = title.code == 176 || title.code == 177 || title.code == 178 ||
                         (title.code >= 219 && title.code <= 223) || title.code == 254;
      EXPECT_TRUE(shade || title.code == ' ') << "logo row " << 3 + i << " column " << c;
      // Counts non-blank cells out of 6 * 80 = 480. Without a minimum, three equally empty bands
      // would pass the comparisons above.
      drawn += title.code != ' ' ? 1 : 0;
    }
  }
  EXPECT_GT(drawn, 200);  // the lettering fills the band, not a stray mark
}

TEST(ContentArt, PictureUsesASmoothPaletteWithinTheDacRange) {
  // VGA palette components have six bits, hence the limit of 63.
  for (int i = 0; i < kPicturePaletteBytes; ++i) EXPECT_LE(IntroPicture[i], 63) << "byte " << i;
  std::array<bool, 256> used{};
  // Pixels follow the palette, and each byte is a palette index, so this marks the entries the
  // picture really uses rather than those merely defined.
  for (int i = kPicturePaletteBytes; i < kPictureBytes; ++i) used[IntroPicture[i]] = true;
  int colours = 0;
  for (bool u : used) colours += u ? 1 : 0;
  EXPECT_GE(colours, 128);
  // Ramps: runs of at least 32 entries in which no component moves by more than 3.
  int long_ramps = 0, run = 1;
  // Runs one step past the last entry. At e = 256 smooth starts out false, so the inner loop reads
  // nothing and the run still open is closed and counted.
  for (int e = 1; e <= 256; ++e) {
    bool smooth = e < 256;
    for (int k = 0; k < 3 && smooth; ++k) {
      smooth = std::abs(IntroPicture[e * 3 + k] - IntroPicture[(e - 1) * 3 + k]) <= 3;
    }
    if (smooth) {
      ++run;
    } else {
      // run counts entries, not steps: 31 smooth steps in a row make 32 entries and qualify. One
      // unbroken ramp over the whole palette would count once, so reaching three needs breaks
      // between ramps.
      long_ramps += run >= 32 ? 1 : 0;
      run = 1;
    }
  }
  EXPECT_GE(long_ramps, 3);
}

// Brightness as the eye weighs it (0 black, 1 white) of each palette entry.
std::array<double, 256> Luma(const uint8_t* picture) {
  std::array<double, 256> luma{};
  // The weights add up to 1 and components reach 63, so dividing by 63 maps entry (63, 63, 63) to
  // 1.
  for (size_t e = 0; e < 256; ++e)
    luma[e] = (0.299 * picture[e * 3] + 0.587 * picture[e * 3 + 1] + 0.114 * picture[e * 3 + 2]) / 63;
  return luma;
}

// Gives a palette index, not a colour; brightness comes from looking it up in Luma's table. x runs
// 0-319 and y 0-199, without a check.
uint8_t PixelAt(int x, int y) { return IntroPicture[kPicturePaletteBytes + y * 320 + x]; }

TEST(ContentArt, PictureKeepsItsLowerThirdOutOfTheDark) {
  const auto luma = Luma(IntroPicture);
  // Share of pixels darker than 0.05 in a band of rows, both ends included. The 320.0 keeps the
  // division from being done in integers, which would turn shares below one into 0.
  auto dark_share = [&](int first_row, int last_row) {
    int dark = 0;
    for (int y = first_row; y <= last_row; ++y)
      for (int x = 0; x < 320; ++x) dark += luma[PixelAt(x, y)] < 0.05;
    return dark / (320.0 * (last_row - first_row + 1));
  };
  EXPECT_LT(dark_share(0, 199), 0.10);
  // These 66 rows hold 21120 pixels, so at most 422 of them may be dark.
  EXPECT_LT(dark_share(134, 199), 0.02);
  double sum = 0;
  for (int y = 120; y <= 139; ++y)
    for (int x = 0; x < 320; ++x) sum += luma[PixelAt(x, y)];
  EXPECT_GE(sum / (20 * 320), 0.15) << "the mountains' foot and the lake's far shore";
}

TEST(ContentArt, PictureMixesNoNeighbouringEntriesInADither) {
  // Compares index numbers, not colours, and equal entries do not count as near; otherwise flat
  // areas would be reported as checkers.
  auto near = [](int a, int b) { return a - b == 1 || b - a == 1; };
  int checkers = 0, lone = 0;
  // Stopping one short of the last row and column keeps the reads at x + 1 and y + 1 inside the
  // picture.
  for (int y = 0; y + 1 < 200; ++y) {
    for (int x = 0; x + 1 < 320; ++x) {
      const uint8_t a = PixelAt(x, y), b = PixelAt(x + 1, y);
      // Matches the pattern a b over b a. Windows overlap, so a larger dithered patch is counted
      // many times; only zero passes.
      checkers += near(a, b) && PixelAt(x, y + 1) == b && PixelAt(x + 1, y + 1) == a;
      // A left and an upper neighbour must exist, so pixels on the picture's border are not tested
      // as centres.
      if (x > 0 && y > 0) {
        const uint8_t q = PixelAt(x - 1, y);
        lone += near(a, q) && b == q && PixelAt(x, y - 1) == q && PixelAt(x, y + 1) == q;
      }
    }
  }
  EXPECT_EQ(checkers, 0) << "2 x 2 checkers of entries one apart";
  EXPECT_EQ(lone, 0) << "lone pixels one entry off their four neighbours";
}

TEST(ContentArt, IntroWordsAreStoredAsTheTableSays) {
  const char* kWords[] = {"Welcome", "To", "Glimmervoxhaven", "Issue #2"};
  // kWords must have an entry for each stored word; raising kIntroWordCount without extending it
  // would read past its end.
  for (int w = 0; w < kIntroWordCount; ++w) {
    const uint8_t* word = IntroWords + w * kIntroWordBytes;
    const std::string text = kWords[w];
    // A slot holds a length byte, the text, then zeros. Welcome is stored as 7 and seven letters,
    // so the zeros start at byte 8. ASSERT stops the test before a wrong length is used to read
    // the text.
    ASSERT_EQ(word[0], text.size()) << "word " << w;
    EXPECT_EQ(std::string(word + 1, word + 1 + word[0]), text);
    for (int i = 1 + word[0]; i < kIntroWordBytes; ++i) EXPECT_EQ(word[i], 0) << w << "," << i;
  }
}

// The name separates tests and the process id separates runs going on at once. Anything left under
// the same path is deleted first, so old output cannot satisfy a check.
fs::path FreshDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("gvh-art-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Binary mode keeps line endings as stored. A file that cannot be opened reads as an empty string,
// which then fails the comparison with real content.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces an existing file. The stream closes on return, so a tool started next sees the complete
// contents.
void WriteAll(const fs::path& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(ContentArt, ExportWritesEachItemInItsStoredFormat) {
  const fs::path dir = FreshDir("export");
  std::string error;
  ASSERT_EQ(ExportContent(dir.string(), error), 0) << error;
  const struct {
    const char* file;
    std::span<const uint8_t> bytes;
  } items[] = {{"title-screen.bin", std::span(TitleScreen)},
               {"article-frame-screen.bin", std::span(ArticleFrameScreen)},
               {"closing-screen.bin", std::span(ClosingScreen)},
               {"intro-picture.bin", std::span(IntroPicture)},
               {"intro-words.bin", std::span(IntroWords)}};
  for (const auto& item : items) {
    const std::string got = ReadAll(dir / item.file);
    EXPECT_EQ(got, std::string(item.bytes.begin(), item.bytes.end())) << item.file;
  }
  // Literal sizes catch a changed format that the comparison above would accept, since both of its
  // sides would change together. 64768 is a 768-byte palette plus 320 * 200 pixels.
  EXPECT_EQ(ReadAll(dir / "title-screen.bin").size(), 4006u);
  EXPECT_EQ(ReadAll(dir / "intro-picture.bin").size(), 64768u);
  EXPECT_EQ(ReadAll(dir / "intro-words.bin").size(), 84u);
  fs::remove_all(dir);
}

// status is what std::system returned, not a plain exit code, so tests only compare it with 0.
struct ToolRun {
  int status;
  std::string errors;
};

// The command goes to a shell: callers quote their own paths, and no path may contain a single
// quote. Each run overwrites the previous stderr.txt, so the messages belong to this run alone.
ToolRun RunTool(const std::string& command, const fs::path& dir) {
  const fs::path errors = dir / "stderr.txt";
  const int status = std::system((command + " 2> '" + errors.string() + "'").c_str());
  return {status, ReadAll(errors)};
}

// Replaces the cell at a 1-based column of a drawing row "|...|", counting UTF-8
// characters.
std::string ReplaceCell(const std::string& line, int column, const std::string& with) {
  // Starts on the opening bar, which acts as column 0, so stepping over column characters lands on
  // the wanted cell.
  size_t at = 0;
  for (int cell = 0; cell < column; ++cell) {
    // Moves at least one byte, then past UTF-8 continuation bytes (10xxxxxx). With a three-byte
    // character in cell 1, cell 2 is found at byte 4.
    do ++at;
    while (at < line.size() && (static_cast<uint8_t>(line[at]) & 0xC0) == 0x80);
  }
  size_t end = at + 1;
  while (end < line.size() && (static_cast<uint8_t>(line[end]) & 0xC0) == 0x80) ++end;
  return line.substr(0, at) + with + line.substr(end);
}

// A copy of a drawing with one cell of one layer changed.
std::string Mutated(const std::string& drawing, const std::string& layer, int row, int column,
                    const std::string& with) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Splits at newlines; a final newline does not produce an extra empty line.
  while (start < drawing.size()) {
    const size_t end = drawing.find('\n', start);
    lines.push_back(drawing.substr(start, end - start));
    start = end == std::string::npos ? drawing.size() : end + 1;
  }
  // -1 means the layer's heading has not been met. From the heading on, lines starting with a bar
  // are counted from 1. The increment stands last in the condition so that other lines do not
  // advance the count.
  int seen = -1;
  for (std::string& line : lines) {
    if (line == layer) {
      seen = 0;
    } else if (seen >= 0 && !line.empty() && line[0] == '|' && ++seen == row) {
      line = ReplaceCell(line, column, with);
      break;
    }
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST(ContentArt, ScreenToolRefusesDrawingsThatBreakARule) {
  const fs::path dir = FreshDir("screens");
  const std::string tool = GVH_SCREEN_TOOL;
  const fs::path drawings = GVH_SCREEN_DRAWINGS;
  const std::string kinds[][2] = {{"title", "title.screen"},
                                  {"frame", "article-frame.screen"},
                                  {"closing", "closing.screen"}};
  // The untouched drawings must pass first; otherwise a refusal below would not prove that the
  // changed cell caused it.
  for (const auto& [kind, file] : kinds) {
    const ToolRun ok = RunTool(tool + " " + kind + "='" + (drawings / file).string() + "'", dir);
    EXPECT_EQ(ok.status, 0) << file << ": " << ok.errors;
  }
  const struct {
    const char* kind;
    const char* file;
    const char* layer;
    int row, column;
    const char* with;
    const char* expected;
  } cases[] = {
      {"title", "title.screen", "characters", 20, 14, "_", "row 20, column 14: underscore"},
      {"title", "title.screen", "characters", 25, 40, " ", "row 25, column 40: full-width rule"},
      {"title", "title.screen", "characters", 14, 3, "A", "row 14, column 3: must be blank"},
      {"title", "title.screen", "background", 5, 9, "8", "row 5, column 9: attribute bit 7"},
      {"title", "title.screen", "foreground", 17, 30, "1", "row 17, column 30: foreground 1"},
      {"title", "title.screen", "characters", 17, 28, "g", "row 17, column 28: credit line"},
      {"frame", "article-frame.screen", "characters", 12, 50, "x", "row 12, column 50: must be blank"},
      {"frame", "article-frame.screen", "foreground", 7, 2, "F", "row 7, column 2: label"},
      {"frame", "article-frame.screen", "characters", 8, 33, "=", "row 8, column 33: full-width rule"},
      {"closing", "closing.screen", "characters", 24, 1, "#", "row 24, column 1: must be blank"},
      {"closing", "closing.screen", "characters", 21, 20, " ", "row 21, column 20: must be a square"},
  };
  for (const auto& c : cases) {
    const std::string drawing = ReadAll(drawings / c.file);
    const fs::path broken = dir / c.file;
    const std::string text = Mutated(drawing, c.layer, c.row, c.column, c.with);
    // A replacement equal to what the cell already held, or a layer name that is not found, would
    // test nothing.
    ASSERT_NE(text, drawing) << c.expected;
    WriteAll(broken, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    const ToolRun run = RunTool(tool + " " + c.kind + "='" + broken.string() + "'", dir);
    EXPECT_NE(run.status, 0) << c.expected;
    EXPECT_NE(run.errors.find(c.expected), std::string::npos)
        << "expected \"" << c.expected << "\" in: " << run.errors;
  }
  fs::remove_all(dir);
}

TEST(ContentArt, ScreenToolChecksTheSameLogoAndStoredHeaders) {
  const fs::path dir = FreshDir("stored");
  const std::string tool = GVH_SCREEN_TOOL;
  // Works on a copy, so the built-in screen stays intact for the other tests.
  std::vector<uint8_t> closing(ClosingScreen, ClosingScreen + kTextScreenBytes);
  WriteAll(dir / "title.bin", std::span(TitleScreen));
  WriteAll(dir / "closing.bin", closing);
  const std::string both = " title='" + (dir / "title.bin").string() + "' closing='" +
                           (dir / "closing.bin").string() + "'";
  EXPECT_EQ(RunTool(tool + " --stored" + both, dir).status, 0);

  // The final + 1 selects the attribute byte, and flipping bit 2 changes only the foreground.
  // Closing row 8 is the logo's third row, so it no longer matches title row 5.
  closing[kTextScreenHeaderBytes + ((8 - 1) * 80 + 40 - 1) * 2 + 1] ^= 0x04;  // a logo colour
  WriteAll(dir / "closing.bin", closing);
  ToolRun run = RunTool(tool + " --stored" + both, dir);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.errors.find("ClosingScreen"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("row 8, column 40"), std::string::npos) << run.errors;

  std::vector<uint8_t> title(TitleScreen, TitleScreen + kTextScreenBytes);
  // Changes the low byte of the width; the high byte is 0, so the header now reads 81.
  title[0] = 81;
  WriteAll(dir / "title.bin", title);
  run = RunTool(tool + " --stored title='" + (dir / "title.bin").string() + "'", dir);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.errors.find("header width must be 80, is 81"), std::string::npos) << run.errors;
  fs::remove_all(dir);
}

TEST(ContentArt, PainterRefusesAPaletteComponentAbove63) {
  const fs::path dir = FreshDir("painter");
  const std::string tool = GVH_PAINTER;
  std::vector<uint8_t> picture(IntroPicture, IntroPicture + kPictureBytes);
  WriteAll(dir / "picture.bin", picture);
  EXPECT_EQ(RunTool(tool + " --check='" + (dir / "picture.bin").string() + "'", dir).status, 0);

  // Byte 17 * 3 + 1 = 52; 64 is the smallest value over the limit.
  picture[17 * 3 + 1] = 64;  // entry 17, green
  WriteAll(dir / "picture.bin", picture);
  const ToolRun run = RunTool(tool + " --check='" + (dir / "picture.bin").string() + "'", dir);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.errors.find("palette entry 17 green is 64"), std::string::npos) << run.errors;

  picture.pop_back();
  // Puts the component back in range, so the missing last byte is the only new reason for refusal.
  picture[17 * 3 + 1] = 0;
  WriteAll(dir / "picture.bin", picture);
  EXPECT_NE(RunTool(tool + " --check='" + (dir / "picture.bin").string() + "'", dir).status, 0);
  fs::remove_all(dir);
}

}  // namespace
