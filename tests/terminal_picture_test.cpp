// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The pictures: sixel and kitty images read back pixel by pixel against the
// frame buffer, placed at 4:3 in the middle, and only what changed sent again.
#include "frontends/terminal/picture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "frontends/terminal/colours.h"
#include "terminal_look.h"

namespace {

struct Frame {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(pc::kFrameBytes, 0);
  std::array<uint8_t, 768> dac{};
  Frame() {
    for (int e = 0; e < 256; ++e) {
      dac[static_cast<size_t>(e * 3)] = static_cast<uint8_t>(e % 64);
      dac[static_cast<size_t>(e * 3 + 1)] = static_cast<uint8_t>(e / 4);
      dac[static_cast<size_t>(e * 3 + 2)] = static_cast<uint8_t>(63 - e % 64);
    }
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) pixels[static_cast<size_t>(y * 320 + x)] = static_cast<uint8_t>((x / 20 + y / 25 * 16) % 256);
    }
  }
  pc::Screen Screen() const { return {pc::VideoMode::kGraphics, nullptr, pixels.data(), &dac, pc::CursorState{}, false}; }
};

// One image on the terminal: where its top left cell is and its pixels (0xRRGGBB, or -1 where none was drawn).
struct Image {
  int column = -1, row = -1, width = 0, height = 0;
  std::vector<int64_t> rgb;
};

int Number(const std::string& s, size_t& i) {
  int n = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) n = n * 10 + (s[i++] - '0');
  return n;
}

// A cursor position (CSI row ; column H) at `i`: read, and `i` moved past it.
bool ReadCursorMove(const std::string& out, size_t& i, int& column, int& row) {
  if (out.compare(i, 2, "\x1b[") != 0) return false;
  const size_t end = out.find_first_not_of("0123456789;", i + 2);
  if (end == std::string::npos || out[end] != 'H') return false;
  i += 2;
  row = Number(out, i) - 1;
  ++i;
  column = Number(out, i) - 1;
  i = end + 1;
  return true;
}

// Reads sixel images as a terminal would: the cursor position before each, the
// registers it defines, the bands of six rows.
std::vector<Image> ReadSixels(const std::string& out) {
  std::vector<Image> images;
  int column = -1, row = -1;
  for (size_t i = 0; i < out.size();) {
    if (ReadCursorMove(out, i, column, row)) continue;
    if (out.compare(i, 7, "\x1bP9;1q\"") != 0) {
      ++i;
      continue;
    }
    i += 7;
    Image image;
    image.column = column;
    image.row = row;
    Number(out, i), ++i, Number(out, i), ++i;
    image.width = Number(out, i);
    ++i;
    image.height = Number(out, i);
    image.rgb.assign(static_cast<size_t>(image.width * image.height), -1);
    std::map<int, uint32_t> registers;
    int x = 0, band = 0, colour = 0;
    while (i < out.size() && out[i] != '\x1b') {
      const char c = out[i];
      if (c == '#') {
        ++i;
        colour = Number(out, i);
        if (i < out.size() && out[i] == ';') {
          ++i;
          Number(out, i), ++i;
          const int r = Number(out, i);
          ++i;
          const int g = Number(out, i);
          ++i;
          const int b = Number(out, i);
          const auto to = [](int percent) { return static_cast<uint32_t>((percent * 255 + 50) / 100); };
          registers[colour] = to(r) << 16 | to(g) << 8 | to(b);
        }
      } else if (c == '$') {
        x = 0, ++i;
      } else if (c == '-') {
        x = 0, band += 6, ++i;
      } else {
        int count = 1;
        if (c == '!') {
          ++i;
          count = Number(out, i);
        }
        const int bits = out[i++] - 63;
        for (int k = 0; k < count; ++k, ++x) {
          for (int b = 0; b < 6; ++b) {
            if ((bits >> b & 1) != 0 && band + b < image.height && x < image.width) {
              image.rgb[static_cast<size_t>((band + b) * image.width + x)] = registers.at(colour);
            }
          }
        }
      }
    }
    images.push_back(image);
  }
  return images;
}

std::vector<uint8_t> Unbase64(const std::string& text) {
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    int v = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+' ? 62 : c == '/' ? 63 : -1;
    if (v < 0) continue;
    bits = bits << 6 | static_cast<uint32_t>(v);
    if ((count += 6) >= 8) {
      count -= 8;
      out.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  return out;
}

// Reads kitty images: the keys of each first chunk, the data of all chunks, inflated.
std::vector<Image> ReadKitty(const std::string& out, std::vector<std::map<std::string, int>>* keys_seen) {
  std::vector<Image> images;
  int column = -1, row = -1;
  std::map<std::string, int> keys;
  std::string data;
  for (size_t i = 0; i < out.size();) {
    if (ReadCursorMove(out, i, column, row)) continue;
    if (out.compare(i, 3, "\x1b_G") != 0) {
      ++i;
      continue;
    }
    const size_t end = out.find("\x1b\\", i);
    const std::string body = out.substr(i + 3, end - i - 3);
    i = end + 2;
    const size_t semicolon = body.find(';');
    std::string control = body.substr(0, semicolon);
    bool more = false;
    for (size_t at = 0; at < control.size();) {
      const size_t comma = std::min(control.find(',', at), control.size());
      const std::string pair = control.substr(at, comma - at);
      const std::string key = pair.substr(0, pair.find('='));
      const std::string value = pair.substr(pair.find('=') + 1);
      if (key == "m") more = value == "1";
      else if (key == "a" || key == "o") keys[key + "=" + value] = 1;
      else keys[key] = std::stoi(value);
      at = comma + 1;
    }
    data += body.substr(semicolon + 1);
    if (more) continue;
    Image image;
    image.column = column;
    image.row = row;
    image.width = keys["s"];
    image.height = keys["v"];
    std::vector<uint8_t> packed = Unbase64(data);
    std::vector<uint8_t> rgb(static_cast<size_t>(image.width * image.height * 3));
    uLongf size = static_cast<uLongf>(rgb.size());
    EXPECT_EQ(uncompress(rgb.data(), &size, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
    EXPECT_EQ(size, rgb.size());
    for (size_t p = 0; p < rgb.size() / 3; ++p) image.rgb.push_back(rgb[p * 3] << 16 | rgb[p * 3 + 1] << 8 | rgb[p * 3 + 2]);
    images.push_back(image);
    if (keys_seen != nullptr) keys_seen->push_back(keys);
    keys.clear();
    data.clear();
  }
  return images;
}

// Every drawn pixel of an image shows the frame buffer's pixel under it in
// its DAC colour; pixels outside the picture are not drawn (sixel) or black (kitty).
void ExpectShowsFrame(const Image& image, const PictureLayout& l, const Frame& f, bool black_outside) {
  for (int j = 0; j < image.height; ++j) {
    for (int i = 0; i < image.width; ++i) {
      const int px = image.column * l.cell_width + i, py = image.row * l.cell_height + j;
      const int64_t got = image.rgb[static_cast<size_t>(j * image.width + i)];
      const bool inside = px >= l.x && py >= l.y && px < l.x + l.width && py < l.y + l.height;
      int64_t want = black_outside ? 0 : -1;
      if (inside) {
        const int sx = (px - l.x) * 320 / l.width, sy = (py - l.y) * 200 / l.height;
        want = DacColour(f.dac, f.pixels[static_cast<size_t>(sy * 320 + sx)]);
      }
      if (inside && !black_outside && got >= 0) {  // sixel colours go by percent: within a step
        for (int shift : {0, 8, 16}) ASSERT_LE(std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)), 2) << i << "," << j;
      } else {
        ASSERT_EQ(got, want) << "pixel " << i << "," << j << " of the image at cell " << image.column << "," << image.row;
      }
    }
  }
}

// A terminal of that many cells of that size, and what the encoder sends it.
struct PictureRun {
  Frame f;
  TermLook look;
  int columns, rows;
  PictureLayout l;
  PictureOutput output;
  PictureRun(PictureMode mode, int cell_width, int cell_height, int c, int r)
      : look(Look(mode, cell_width, cell_height)), columns(c), rows(r), l(FitPicture(c, r, look)) {}
  std::string Send() {
    std::string out;
    EncodePicture(output, f.Screen(), look, columns, rows, out);
    return out;
  }
};

TEST(TerminalPicture, TheLayoutIsFourToThreeCentredInTheCellsAndSixelKeepsOffTheLastRow) {
  const PictureLayout l = FitPicture(100, 32, Look(PictureMode::kSixel, 8, 17));
  EXPECT_EQ(l.width, 702);  // 31 rows of 17 pixels: 527 tall
  EXPECT_EQ(l.height, 526);
  EXPECT_EQ(l.x, (800 - 702) / 2);
  EXPECT_EQ(l.end_row, 31);
  const PictureLayout k = FitPicture(100, 32, Look(PictureMode::kKitty, 8, 17));
  EXPECT_EQ(k.width, 725);
  EXPECT_EQ(k.end_row, 32);
  const PictureLayout wide = FitPicture(300, 40, Look(PictureMode::kKitty, 10, 20));
  EXPECT_EQ(wide.height, 799);  // 40 rows of 20 pixels
  EXPECT_EQ(wide.width, 1066);
  EXPECT_EQ(wide.x, (3000 - 1066) / 2);
  // A wide terminal: the sixel picture centred in the whole screen, clear of the last row.
  const PictureLayout sixel_wide = FitPicture(300, 40, Look(PictureMode::kSixel, 10, 20));
  EXPECT_EQ(sixel_wide.height, 780);  // 39 rows of 20 pixels
  EXPECT_EQ(sixel_wide.y, 0);         // (800 - 780) / 2 would reach into the last row
  const PictureLayout sixel_tall = FitPicture(80, 60, Look(PictureMode::kSixel, 10, 20));
  EXPECT_EQ(sixel_tall.width, 800);
  EXPECT_EQ(sixel_tall.height, 600);
  EXPECT_EQ(sixel_tall.y, (1200 - 600) / 2);  // as much above as below
  EXPECT_LE(sixel_tall.end_row, 59);
  // A terminal that did not tell its cells: a VT340's, 10 x 20.
  EXPECT_EQ(FitPicture(80, 25, Look(PictureMode::kSixel, 0, 0)).cell_height, 20);
}

TEST(TerminalPicture, SixelShowsTheFrameAndThenOnlyWhatChanged) {
  PictureRun run(PictureMode::kSixel, 7, 13, 90, 30);
  const std::string first = run.Send();
  std::vector<Image> images = ReadSixels(first);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].column, run.l.first_column);
  EXPECT_EQ(images[0].row, run.l.first_row);
  ExpectShowsFrame(images[0], run.l, run.f, false);
  EXPECT_EQ(run.Send(), "");
  // A few pixels written: an image of the cells around them only.
  for (int x = 150; x < 160; ++x) run.f.pixels[static_cast<size_t>(100 * 320 + x)] = 7;
  images = ReadSixels(run.Send());
  ASSERT_EQ(images.size(), 1u);
  EXPECT_LE(images[0].width, 4 * 7);
  EXPECT_LE(images[0].height, 2 * 13);
  ExpectShowsFrame(images[0], run.l, run.f, false);
  // A DAC entry changed: where its pixels are, with the new colour.
  run.f.dac[7 * 3] = 63;
  const std::string fade = run.Send();
  images = ReadSixels(fade);
  ASSERT_EQ(images.size(), 1u);
  ExpectShowsFrame(images[0], run.l, run.f, false);
  EXPECT_LT(fade.size(), first.size() / 4);
}

TEST(TerminalPicture, FewSixelRegistersGetTheNearestOfAsManyColours) {
  PictureRun run(PictureMode::kSixel, 8, 16, 80, 25);
  run.look.colour_registers = 16;
  const std::string out = run.Send();
  EXPECT_EQ(out.find("#16;"), std::string::npos);
  EXPECT_NE(out.find("#15;"), std::string::npos);
  const std::vector<Image> images = ReadSixels(out);
  ASSERT_EQ(images.size(), 1u);
  int drawn = 0;
  for (const int64_t c : images[0].rgb) drawn += c >= 0;
  EXPECT_EQ(drawn, run.l.width * run.l.height);  // every pixel drawn, in one of the sixteen
}

TEST(TerminalPicture, KittyRowsShowTheFrameAndAFadeSendsTheRowsItTouches) {
  PictureRun run(PictureMode::kKitty, 9, 18, 100, 30);
  const PictureLayout& l = run.l;
  std::vector<std::map<std::string, int>> keys;
  std::vector<Image> images = ReadKitty(run.Send(), &keys);
  ASSERT_EQ(static_cast<int>(images.size()), l.end_row - l.first_row);
  for (size_t i = 0; i < images.size(); ++i) {
    EXPECT_EQ(images[i].row, l.first_row + static_cast<int>(i));
    EXPECT_EQ(keys[i]["i"], images[i].row + 1);  // one image a row, replaced in place
    EXPECT_EQ(keys[i]["p"], 1);
    EXPECT_EQ(keys[i]["q"], 2);  // no answers into the keyboard
    EXPECT_EQ(keys[i]["C"], 1);
    EXPECT_EQ(keys[i]["r"], 1);
    EXPECT_EQ(keys[i]["c"], l.end_column - l.first_column);
    ExpectShowsFrame(images[i], l, run.f, true);
  }
  // Entry 16 is used by frame-buffer rows 25..49 only.
  run.f.dac[16 * 3 + 1] = 0;
  images = ReadKitty(run.Send(), nullptr);
  ASSERT_GE(images.size(), 1u);
  EXPECT_LE(images.size(), 5u);
  for (const Image& image : images) ExpectShowsFrame(image, l, run.f, true);
}

}  // namespace
