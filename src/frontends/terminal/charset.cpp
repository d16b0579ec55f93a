// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/charset.h"

#include "text/cp437.h"
#include "text/utf8.h"

namespace {

// Code page 437 byte by byte.
constexpr char kAscii[257] =
    " oov***.ooooodd*><|!PS=|^v><L-^v"  // 0..31
    " !\"#$%&'()*+,-./0123456789:;<=>?"  // 32..63
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"  // 64..95
    "`abcdefghijklmnopqrstuvwxyz{|}~^"  // 96..127
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"  // 128..159
    "aiounNao?--24!<>:%#|++++++|+++++"  // 160..191
    "++++-++++++++-+++++++++++++#_[]\""  // 192..223
    "aBGpSsutFTOd8pen=+><()/~o..Vn2# ";  // 224..255

}  // namespace

// The table holds 256 characters and the terminating null, so a byte of any value is a valid
// index.
char AsciiForCp437(uint8_t byte) { return kAscii[byte]; }

char32_t GlyphFor(const Charset& charset, uint8_t byte) {
  const char32_t glyph = Cp437ToUnicode(byte);
  // Has() also refuses a glyph missing from a known console font, so the fallback serves UTF-8
  // too: byte 0xC9, a double-line corner, then becomes '+'.
  return charset.Has(glyph) ? glyph : static_cast<char32_t>(AsciiForCp437(byte));
}

void AppendGlyph(const Charset& charset, char32_t glyph, std::string& out) {
  // ASCII is tested first because Has() accepts it without consulting `native`; in a codeset other
  // than UTF-8, a letter not listed there would otherwise come out as '?'.
  if (glyph < 0x80) {
    out += static_cast<char>(glyph);
  } else if (charset.utf8) {
    out += EncodeUtf8(glyph);
  } else if (const auto native = charset.native.find(glyph); native != charset.native.end()) {
    out += native->second;
  } else {
    out += '?';  // not reached: the frame holds only glyphs the codeset has
  }
}
