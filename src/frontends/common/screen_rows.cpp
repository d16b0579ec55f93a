// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/screen_rows.h"

#include "text/cp437.h"
#include "text/utf8.h"

namespace {

// Walks the text page cell by cell in row order, two bytes a cell, the character first and its
// attribute second. Both walks read through one index formula and end each row, the last one too,
// with a newline.
uint8_t CellByte(const pc::Screen& screen, int row, int column, int which) {
  return screen.text[(row * pc::kTextColumns + column) * 2 + which];
}

}  // namespace

std::string CharacterRows(const pc::Screen& screen) {
  std::string out;
  for (int row = 0; row < pc::kTextRows; ++row) {
    for (int column = 0; column < pc::kTextColumns; ++column) {
      out += EncodeUtf8(Cp437ToUnicode(CellByte(screen, row, column, 0)));
    }
    out += '\n';
  }
  return out;
}

std::string AttributeRows(const pc::Screen& screen) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (int row = 0; row < pc::kTextRows; ++row) {
    for (int column = 0; column < pc::kTextColumns; ++column) {
      const uint8_t a = CellByte(screen, row, column, 1);
      // The high half goes first, so 0x1F is written "1f".
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  return out;
}
