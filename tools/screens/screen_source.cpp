// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "screens/screen_source.h"

#include <sstream>
#include <vector>

#include "text/cp437.h"
#include "text/utf8.h"

namespace {

// Turns the text of a drawing into the bytes of a stored screen in two passes. The first sorts the
// lines into three layers and checks their shape; the second joins the layers cell by cell into
// character and attribute bytes. A Line keeps its number in the text so that the second pass can
// still say where a bad cell stands.
struct Line {
  int number;
  std::u32string cells;
};

int HexDigit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

}  // namespace

bool ParseScreenSource(const std::string& text, ScreenBytes& image, std::string& error) {
  const char* kLayers[3] = {"characters", "foreground", "background"};
  std::vector<Line> layers[3];
  // With -1 as the start, the test k != layer + 1 accepts only "characters" first, and later
  // refuses a skipped or repeated heading.
  int layer = -1, number = 0;
  std::istringstream in(text);
  std::string raw;
  while (std::getline(in, raw)) {
    ++number;
    // getline removes only the newline; a leftover carriage return would spoil both the heading
    // match and the closing bar.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (raw.empty() || raw[0] == '#') continue;
    bool is_heading = false;
    for (int k = 0; k < 3; ++k) {
      if (raw == kLayers[k]) {
        if (k != layer + 1) {
          error = "line " + std::to_string(number) + ": layer \"" + raw + "\" out of order";
          return false;
        }
        layer = k;
        is_heading = true;
      }
    }
    if (is_heading) continue;
    std::u32string cells;
    if (!DecodeUtf8(raw, cells)) {
      error = "line " + std::to_string(number) + ": not UTF-8";
      return false;
    }
    // The size test keeps a single | from counting as both bars. Rows before the first heading
    // stop here, so layer is a valid index below.
    if (layer < 0 || cells.size() < 2 || cells.front() != U'|' || cells.back() != U'|') {
      error = "line " + std::to_string(number) +
              ": expected a layer name or a row between two | bars";
      return false;
    }
    // 80 cells and two bars, counted after decoding, since one character may take several bytes.
    if (cells.size() != 82) {
      error = "line " + std::to_string(number) + ": a row holds 80 cells, this one " +
              std::to_string(cells.size() - 2);
      return false;
    }
    if (layers[layer].size() == 25) {
      error = "line " + std::to_string(number) + ": more than 25 rows in layer " + kLayers[layer];
      return false;
    }
    // Filled in place: g++ 12 with LTO misreads moving a temporary Line in as an overread.
    Line& line = layers[layer].emplace_back();
    line.number = number;
    line.cells.assign(cells, 1, 80);
  }
  for (int k = 0; k < 3; ++k) {
    if (layers[k].size() != 25) {
      error = std::string("layer ") + kLayers[k] + " has " + std::to_string(layers[k].size()) +
              " rows, not 25";
      return false;
    }
  }

  // The header numbers are stored low byte first, so 4000 becomes 160, 15.
  image = {80, 0, 25, 0, 4000 & 0xFF, 4000 >> 8};
  for (size_t row = 0; row < 25; ++row) {
    for (size_t col = 0; col < 80; ++col) {
      const auto code = UnicodeToCp437(layers[0][row].cells[col]);
      const int fg = HexDigit(layers[1][row].cells[col]);
      const int bg = HexDigit(layers[2][row].cells[col]);
      const auto where = [&](int k) {
        return "line " + std::to_string(layers[k][row].number) + ", column " +
               std::to_string(col + 1) + ": ";
      };
      if (!code) {
        error = where(0) + "character not in code page 437";
        return false;
      }
      if (fg < 0 || bg < 0) {
        error = where(fg < 0 ? 1 : 2) + "colour must be a hex digit";
        return false;
      }
      const size_t at = 6 + (row * 80 + col) * 2;
      image[at] = *code;
      // Background 4 and foreground C give 0x4C. Digits 8-F for the background set bit 7, which is
      // accepted here and refused by CheckScreen.
      image[at + 1] = static_cast<uint8_t>(bg << 4 | fg);
    }
  }
  return true;
}
