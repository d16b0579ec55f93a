// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kUnset = 0xFF000000;  // a colour the emulator never got told

// A terminal as the encoder relies on it, autowrap off: cursor moves (CUP,
// CUF), SGR 0/5/25 and 24-bit colours, UTF-8 text, CR and LF, cursor modes.
// Anything else fails the test, so the encoder cannot send what we do not know.
struct Emulator {
  int columns, rows;
  std::vector<TermCell> cells;
  int x = 0, y = 0;
  TermCell pen{U' ', kUnset, kUnset, false};
  bool cursor_visible = true;
  bool autowrap = false;
  std::string error;

  Emulator(int c, int r) : columns(c), rows(r), cells(static_cast<size_t>(c * r), TermCell{U'?', kUnset, kUnset, false}) {}

  static std::vector<int> Params(const std::string& p) {
    std::vector<int> out{0};
    for (const char ch : p) {
      if (ch == ';') out.push_back(0);
      else out.back() = out.back() * 10 + (ch - '0');
    }
    return out;
  }

  void Sgr(const std::vector<int>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
      if (p[i] == 0) pen = TermCell{U' ', kUnset, kUnset, false};
      else if (p[i] == 5) pen.blink = true;
      else if (p[i] == 25) pen.blink = false;
      else if ((p[i] == 38 || p[i] == 48) && i + 4 < p.size() && p[i + 1] == 2) {
        const uint32_t rgb = static_cast<uint32_t>(p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]);
        (p[i] == 38 ? pen.fg : pen.bg) = rgb;
        i += 4;
      } else {
        error = "SGR " + std::to_string(p[i]);
      }
    }
  }

  void Put(char32_t glyph) {
    if (x >= columns) {
      if (!autowrap) { error = "wrote past the last column"; return; }
      x = 0;
      ++y;
    }
    if (y >= rows) { error = "wrote below the last row"; return; }
    TermCell& cell = cells[static_cast<size_t>(y * columns + x)];
    cell = pen;
    cell.glyph = glyph;
    if (x < columns - 1 || autowrap) ++x;
  }

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size() && error.empty();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') { error = "ESC without ["; return; }
        size_t j = i + 2;
        const bool priv = j < bytes.size() && bytes[j] == '?';
        if (priv) ++j;
        std::string p;
        while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';')) p += bytes[j++];
        if (j < bytes.size() && bytes[j] == ' ') ++j;  // DECSCUSR
        if (j >= bytes.size()) { error = "unfinished CSI"; return; }
        const char final_byte = bytes[j];
        const std::vector<int> n = Params(p);
        if (priv && (final_byte == 'h' || final_byte == 'l')) {
          if (n[0] == 25) cursor_visible = final_byte == 'h';
          else if (n[0] != 2026) error = "mode " + p;
        } else if (final_byte == 'H') {
          y = std::max(n[0], 1) - 1;
          x = std::max(n.size() > 1 ? n[1] : 1, 1) - 1;
        } else if (final_byte == 'C') {
          x = std::min(columns - 1, x + std::max(n[0], 1));
        } else if (final_byte == 'm') {
          Sgr(n);
        } else if (final_byte != 'q') {
          error = std::string("CSI ") + final_byte;
        }
        i = j + 1;
      } else if (b == '\r') {
        x = 0;
        ++i;
      } else if (b == '\n') {
        ++y;
        ++i;
      } else {
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]) & 0x3F);
        Put(c);
        i += static_cast<size_t>(length);
      }
    }
  }

  const TermCell& At(int column, int row) const { return cells[static_cast<size_t>(row * columns + column)]; }
};

// What a person sees of a cell: no foreground on a blank, no background under a full block.
TermCell Seen(TermCell cell) {
  if (cell.glyph == U' ' || cell.glyph == 0xA0) {
    cell.fg = 0;
    cell.blink = false;
  } else if (cell.glyph == 0x2588 && !cell.blink) {
    cell.bg = 0;
  }
  return cell;
}

void ExpectShows(const Emulator& e, const TermFrame& frame) {
  ASSERT_EQ(e.error, "");
  for (int row = 0; row < frame.rows; ++row) {
    for (int column = 0; column < frame.columns; ++column) {
      const TermCell want = frame.cells[static_cast<size_t>(row * frame.columns + column)];
      const TermCell got = e.At(column, row);
      ASSERT_EQ(Seen(got), Seen(want)) << "cell " << column << "," << row << ": glyph " << uint32_t{got.glyph}
                                       << " fg " << got.fg << " bg " << got.bg;
    }
  }
  EXPECT_EQ(e.cursor_visible, frame.cursor_visible);
  if (frame.cursor_visible) {
    EXPECT_EQ(e.x, frame.cursor_column);
    EXPECT_EQ(e.y, frame.cursor_row);
  }
}

// A machine's screen owned by the test: text page, frame buffer and DAC.
struct TestScreen {
  std::vector<uint8_t> text = std::vector<uint8_t>(pc::kTextPageBytes, 0);
  std::vector<uint8_t> pixels = std::vector<uint8_t>(pc::kFrameBytes, 0);
  std::array<uint8_t, 768> dac{};
  pc::VideoMode mode = pc::VideoMode::kText;
  pc::CursorState cursor{};
  bool blink = false;

  TestScreen() {
    for (int i = 0; i < pc::kTextPageBytes; i += 2) {
      text[static_cast<size_t>(i)] = ' ';
      text[static_cast<size_t>(i) + 1] = 0x07;
    }
    // The standard text colours at the DAC entries the attribute colours use.
    const uint8_t entries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int c = 0; c < 16; ++c) {
      const int bright = c & 8 ? 21 : 0;
      const int red = (c & 4 ? 42 : 0) + bright, green = (c & 2 ? 42 : 0) + bright, blue = (c & 1 ? 42 : 0) + bright;
      dac[static_cast<size_t>(entries[c] * 3)] = static_cast<uint8_t>(red);
      dac[static_cast<size_t>(entries[c] * 3 + 1)] = static_cast<uint8_t>(c == 6 ? 21 : green);
      dac[static_cast<size_t>(entries[c] * 3 + 2)] = static_cast<uint8_t>(blue);
    }
  }
  void Set(int column, int row, uint8_t character, uint8_t attribute) {
    text[static_cast<size_t>((row * 80 + column) * 2)] = character;
    text[static_cast<size_t>((row * 80 + column) * 2 + 1)] = attribute;
  }
  pc::Screen Screen() const { return {mode, text.data(), pixels.data(), &dac, cursor, blink}; }
};

const TermCell& Cell(const TermFrame& f, int column, int row) {
  return f.cells[static_cast<size_t>(row * f.columns + column)];
}

TEST(TerminalOutput, TextCellsShowCodePage437InTheDacsColours) {
  TestScreen s;
  struct Case { uint8_t character; char32_t glyph; };
  const Case cases[] = {{'A', U'A'}, {0xC4, 0x2500}, {0xC9, 0x2554}, {0xDB, 0x2588}, {0xB0, 0x2591},
                        {0xB2, 0x2593}, {0x82, 0xE9}, {0x85, 0xE0}, {0xFF, 0xA0}, {0x00, U' '}, {0x01, 0x263A}};
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) s.Set(i, 0, cases[i].character, 0x1E);
  s.Set(0, 1, 'g', 0x07);
  const TermFrame f = ComposeFrame(s.Screen(), 80, 25);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    EXPECT_EQ(uint32_t{Cell(f, i, 0).glyph}, uint32_t{cases[i].glyph}) << "character " << int{cases[i].character};
  }
  EXPECT_EQ(Cell(f, 0, 0).fg, 0xFFFF55u);  // yellow (DAC entry 62) on blue (entry 1)
  EXPECT_EQ(Cell(f, 0, 0).bg, 0x0000AAu);
  EXPECT_EQ(Cell(f, 0, 1).fg, 0xAAAAAAu);  // light grey on black
  EXPECT_EQ(Cell(f, 0, 1).bg, 0u);

  // A fade writes the DAC: the colours follow it.
  s.dac[62 * 3] = 30;
  s.dac[1 * 3 + 2] = 63;
  const TermFrame faded = ComposeFrame(s.Screen(), 80, 25);
  EXPECT_EQ(Cell(faded, 0, 0).fg, 0x79FF55u);
  EXPECT_EQ(Cell(faded, 0, 0).bg, 0x0000FFu);
}

TEST(TerminalOutput, AttributeBitSevenBlinksOrBrightensTheBackground) {
  TestScreen s;
  s.Set(0, 0, 'x', 0x9E);  // bit 7, background 1, yellow
  s.blink = false;
  EXPECT_EQ(Cell(ComposeFrame(s.Screen(), 80, 25), 0, 0).bg, 0x5555FFu);  // light blue
  EXPECT_FALSE(Cell(ComposeFrame(s.Screen(), 80, 25), 0, 0).blink);
  s.blink = true;
  EXPECT_EQ(Cell(ComposeFrame(s.Screen(), 80, 25), 0, 0).bg, 0x0000AAu);
  EXPECT_TRUE(Cell(ComposeFrame(s.Screen(), 80, 25), 0, 0).blink);
}

TEST(TerminalOutput, TheTextPageIsCentredInALargerTerminalWithTheCursorWhereTheBiosHasIt) {
  TestScreen s;
  s.Set(0, 0, 'A', 0x07);
  s.Set(79, 24, 'Z', 0x4F);
  s.cursor = {12, 7, 6, 7};
  // 100 x 30: ten columns spare on each side, two rows above and three below.
  const TermFrame f = ComposeFrame(s.Screen(), 100, 30);
  EXPECT_EQ(Cell(f, 10, 2).glyph, U'A');
  EXPECT_EQ(Cell(f, 89, 26).glyph, U'Z');
  EXPECT_EQ(Cell(f, 90, 26).glyph, U' ');
  EXPECT_EQ(Cell(f, 90, 26).bg, 0u);
  EXPECT_EQ(Cell(f, 9, 2).bg, 0u);
  EXPECT_EQ(Cell(f, 10, 28).bg, 0u);
  EXPECT_TRUE(f.cursor_visible);
  EXPECT_FALSE(f.cursor_block);
  EXPECT_EQ(f.cursor_column, 22);
  EXPECT_EQ(f.cursor_row, 9);
  // An odd spare column goes to the right; 80 x 25 has none.
  EXPECT_EQ(Cell(ComposeFrame(s.Screen(), 81, 26), 0, 0).glyph, U'A');
  EXPECT_EQ(Cell(ComposeFrame(s.Screen(), 80, 25), 0, 0).glyph, U'A');
  s.cursor = {12, 7, 0x20, 0};  // the BIOS's hidden cursor
  EXPECT_FALSE(ComposeFrame(s.Screen(), 100, 30).cursor_visible);
}

TEST(TerminalOutput, ModeThirteenIsHalfBlocksAtFourToThreeCentred) {
  TestScreen s;
  s.mode = pc::VideoMode::kGraphics;
  s.dac.fill(0);
  s.dac[3 * 3] = 63;       // entry 3 red
  s.dac[4 * 3 + 2] = 63;   // entry 4 blue
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) s.pixels[static_cast<size_t>(y * 320 + x)] = y < 100 ? 3 : 4;
  }
  // 100 x 30 cells: 80 x 60 pixels fit at 4:3, from column 10.
  const TermFrame f = ComposeFrame(s.Screen(), 100, 30);
  EXPECT_FALSE(f.cursor_visible);
  EXPECT_EQ(Cell(f, 9, 5).bg, 0u);                 // black beside the picture
  EXPECT_EQ(Cell(f, 10, 5).bg, 0xFF0000u);         // inside the top half
  EXPECT_EQ(Cell(f, 89, 5).bg, 0xFF0000u);
  EXPECT_EQ(Cell(f, 90, 5).bg, 0u);
  EXPECT_EQ(Cell(f, 50, 14).bg, 0xFF0000u);        // pixels 28, 29
  EXPECT_EQ(Cell(f, 50, 15).bg, 0x0000FFu);        // pixels 30, 31
  // A line of one colour over another: the upper half block carries both.
  for (int y = 0; y < 200; ++y) s.pixels[static_cast<size_t>(y * 320 + 160)] = y % 2 ? 4 : 3;
  for (int y = 0; y < 200; ++y) s.pixels[static_cast<size_t>(y * 320 + 161)] = y % 2 ? 4 : 3;
  for (int y = 0; y < 200; ++y) s.pixels[static_cast<size_t>(y * 320 + 162)] = y % 2 ? 4 : 3;
  for (int y = 0; y < 200; ++y) s.pixels[static_cast<size_t>(y * 320 + 163)] = y % 2 ? 4 : 3;
  const TermFrame lines = ComposeFrame(s.Screen(), 100, 30);
  // Cell row 20 covers frame-buffer rows 133 1/3 to 140, four columns: its
  // upper half 133 1/3 to 136 2/3 (blue 2/3 and 1, red 1 and 2/3: half each),
  // its lower half 136 2/3 to 140 (red 1/3 and 1, blue 1 and 1: 2 in 5 red),
  // each pixel counted by the area it covers.
  EXPECT_EQ(uint32_t{Cell(lines, 50, 20).glyph}, 0x2580u);
  EXPECT_EQ(Cell(lines, 50, 20).fg, 0x80007Fu);  // (127.5 each, rounded either way)
  EXPECT_EQ(Cell(lines, 50, 20).bg, 0x660099u);
  // Smaller terminals scale down, larger ones up; the picture stays 4:3.
  for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{200, 60}, std::pair{400, 120}}) {
    const TermFrame g = ComposeFrame(s.Screen(), columns, rows);
    int width = 0;
    for (int c = 0; c < columns; ++c) width += Cell(g, c, rows / 4).bg != 0;
    EXPECT_EQ(width, std::min(columns, rows * 2 * 4 / 3)) << columns << "x" << rows;
  }
}

TEST(TerminalOutput, EveryFrameDrawsExactlyWhatItComposedWhateverCameBefore) {
  std::mt19937 random(99);
  TestScreen s;
  TermOutput terminal;
  Emulator e(100, 30);
  for (int step = 0; step < 300; ++step) {
    // Random writes to the page, sometimes a DAC change (a fade), a mode change or a new cursor.
    const int writes = std::uniform_int_distribution<int>(0, step % 10 == 0 ? 2000 : 20)(random);
    for (int w = 0; w < writes; ++w) {
      s.Set(std::uniform_int_distribution<int>(0, 79)(random), std::uniform_int_distribution<int>(0, 24)(random),
            static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(random)),
            static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(random)));
    }
    if (step % 7 == 0) s.dac[static_cast<size_t>(std::uniform_int_distribution<int>(0, 767)(random))] = 40;
    if (step % 13 == 0) s.blink = !s.blink;
    if (step % 50 == 25) s.mode = pc::VideoMode::kGraphics;
    if (step % 50 == 30) s.mode = pc::VideoMode::kText;
    if (s.mode == pc::VideoMode::kGraphics) {
      for (int w = 0; w < 500; ++w) {
        s.pixels[static_cast<size_t>(std::uniform_int_distribution<int>(0, 63999)(random))] =
            static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(random));
      }
    }
    s.cursor = {std::uniform_int_distribution<int>(0, 79)(random), std::uniform_int_distribution<int>(0, 24)(random),
                static_cast<uint8_t>(step % 3 == 0 ? 0x20 : 6), 7};
    const TermFrame frame = ComposeFrame(s.Screen(), 100, 30);
    std::string out;
    EncodeFrame(terminal, frame, out);
    e.Feed(out);
    ExpectShows(e, frame);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(TerminalOutput, OnlyChangedCellsAreSent) {
  TestScreen s;
  s.cursor = {0, 0, 0x20, 0};  // hidden: only the cells travel
  TermOutput terminal;
  std::string first, second, third, fourth;
  EncodeFrame(terminal, ComposeFrame(s.Screen(), 80, 25), first);
  EncodeFrame(terminal, ComposeFrame(s.Screen(), 80, 25), second);
  EXPECT_EQ(second, "");  // nothing changed, nothing sent
  s.Set(40, 12, 0xDB, 0x0E);
  EncodeFrame(terminal, ComposeFrame(s.Screen(), 80, 25), third);
  EXPECT_EQ(third, "\x1b[13;41H\x1b[38;2;255;255;85m\xe2\x96\x88");
  // Two changes in a row: one move, the pen set once.
  s.Set(10, 3, 'h', 0x0E);
  s.Set(11, 3, 'i', 0x0E);
  EncodeFrame(terminal, ComposeFrame(s.Screen(), 80, 25), fourth);
  EXPECT_EQ(fourth, "\x1b[4;11Hhi");
  // A fade of a colour that covers the screen rewrites it all, yet with one
  // SGR for the lot, not one a cell.
  s.dac[0] = 10;
  std::string fade;
  EncodeFrame(terminal, ComposeFrame(s.Screen(), 80, 25), fade);
  EXPECT_LT(fade.size(), 2000u * 2);
  // Forgetting the terminal (a resize) draws everything again.
  ForgetTerminal(terminal);
  std::string again;
  EncodeFrame(terminal, ComposeFrame(s.Screen(), 80, 25), again);
  EXPECT_GE(again.size(), 2000u);
}

TEST(TerminalOutput, TheClosingPageIsWrittenInLineAndKeepsRowsDownToTheCursor) {
  TestScreen s;
  s.Set(0, 0, 'T', 0x1F);
  s.Set(79, 4, 0xFF, 0x40);  // a red background shows even on a blank
  s.cursor = {0, 2, 6, 7};
  TermFrame f = ComposeFrame(s.Screen(), 80, 25);
  EXPECT_EQ(RowsToKeep(f), 5);
  s.cursor = {0, 9, 6, 7};
  f = ComposeFrame(s.Screen(), 80, 25);
  EXPECT_EQ(RowsToKeep(f), 9);  // the prompt comes where the cursor is
  const std::string out = EncodeInline(f, RowsToKeep(f));
  EXPECT_EQ(out.find("H"), std::string::npos);  // no absolute positions: it follows the shell's output
  Emulator e(80, 30);
  e.autowrap = true;
  e.Feed(out);
  ASSERT_EQ(e.error, "");
  EXPECT_EQ(e.y, 9);
  EXPECT_EQ(e.x, 0);
  EXPECT_EQ(e.At(0, 0).glyph, U'T');
  EXPECT_EQ(e.At(0, 0).fg, 0xFFFFFFu);
  EXPECT_EQ(uint32_t{e.At(79, 4).glyph}, 0xA0u);
  EXPECT_EQ(e.At(79, 4).bg, 0xAA0000u);
  EXPECT_EQ(e.pen.fg, kUnset);  // the terminal's own colours again for the prompt
}

}  // namespace

namespace {

// The lines a terminal shows after the message's bytes (each after a cursor move).
std::vector<std::string> MessageLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (size_t at = bytes.find(";1H"); at != std::string::npos; at = bytes.find(";1H", at)) {
    at += 3;
    lines.push_back(bytes.substr(at, bytes.find('\x1b', at) - at));
  }
  return lines;
}

TEST(TerminalOutput, TheTooSmallMessageIsWrappedToTheWidthAndKeepsTheSizesWhole) {
  struct Case {
    int columns, rows;
  };
  for (const Case c : {Case{79, 25}, Case{40, 12}, Case{24, 10}, Case{12, 30}, Case{40, 3}}) {
    const std::vector<std::string> lines = MessageLines(TooSmallMessage(c.columns, c.rows, 80, 25));
    std::string all;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), static_cast<size_t>(c.columns)) << c.columns << "x" << c.rows << ": " << line;
      all += line + " ";  // (a line break reads as a space)
    }
    EXPECT_LE(lines.size(), static_cast<size_t>(c.rows)) << all;
    if (c.rows < 6) continue;  // (too few rows for all of it)
    const std::string here = std::to_string(c.columns) + " x " + std::to_string(c.rows);
    EXPECT_NE(all.find("80 x 25"), std::string::npos) << all;
    EXPECT_NE(all.find(here), std::string::npos) << all;
    EXPECT_NE(all.find("Ctrl+C ends it."), std::string::npos) << all;
  }
  // Wide enough: one sentence a line.
  EXPECT_EQ(MessageLines(TooSmallMessage(79, 25, 80, 25)).size(), 3u);
}

}  // namespace
