// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Builds the virtual PC's two fonts from the IBM PC shapes. The text mode's 8x16
// shapes for all 256 codes are cut from Debian's ansilove's rendering of a file
// that holds every code once, white on black, 16 to a row, in its 80x25 font
// (the VGA set); this tool writes that file. The ROM's 8x8 shapes for codes
// 0..127 are the PC BIOS's, rasterised from a TrueType copy drawn on the pixel
// grid (Px_IBM_BIOS of Debian's fonts-pc-extra): ansilove's 80x50 font is the
// VGA's 8x8 set, not the one the BIOS keeps at F000:FA6E.
// Usage: fontconv --codes OUT.bin
//        fontconv TEXT-OUT.cpp ROM-OUT.cpp TEXT-8x16.png ROM-FONT.ttf
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cpp_bytes.h"
#include "text/cp437.h"
#include "png_read.h"

namespace {

constexpr int kCodes = 256;
constexpr int kPerRow = 16;
constexpr int kGlyphWidth = 8;
constexpr uint8_t kWhiteOnBlack = 0x0F;

// Cells of the code file: each code once, in order, as text-mode memory holds them.
std::vector<uint8_t> CodeCells() {
  std::vector<uint8_t> cells;
  for (int code = 0; code < kCodes; ++code) {
    cells.push_back(static_cast<uint8_t>(code));
    cells.push_back(kWhiteOnBlack);
  }
  return cells;
}

bool Same(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// The `height`-row shapes of the 256 codes, bit 7 leftmost, cut from a rendering
// of the code file; false with the reason when the picture is not such a rendering.
bool CutGlyphs(const PngPixels& png, int height, std::vector<uint8_t>& glyphs, std::string& error) {
  if (png.width != kPerRow * kGlyphWidth || png.height != kCodes / kPerRow * height) {
    error = "is " + std::to_string(png.width) + "x" + std::to_string(png.height) + ", not 16 x 16 cells of 8x" +
            std::to_string(height);
    return false;
  }
  const auto corner = [&png, height](int code) { return png.At(code % kPerRow * kGlyphWidth, code / kPerRow * height); };
  const uint8_t* paper = corner(0);  // code 0 is blank, 219 the full block
  const uint8_t* ink = corner(219);
  if (Same(paper, ink)) {
    error = "shows codes 0 and 219 alike";
    return false;
  }
  glyphs.assign(static_cast<size_t>(kCodes * height), 0);
  for (int code = 0; code < kCodes; ++code) {
    for (int row = 0; row < height; ++row) {
      uint8_t bits = 0;
      for (int column = 0; column < kGlyphWidth; ++column) {
        const uint8_t* p = png.At(code % kPerRow * kGlyphWidth + column, code / kPerRow * height + row);
        if (!Same(p, ink) && !Same(p, paper)) {
          error = "has a third colour in the cell of code " + std::to_string(code);
          return false;
        }
        if (Same(p, ink)) bits = static_cast<uint8_t>(bits | (0x80 >> column));
      }
      glyphs[static_cast<size_t>(code * height + row)] = bits;
    }
  }
  for (const auto& [code, want] : {std::pair{0, 0x00}, {32, 0x00}, {255, 0x00}, {219, 0xFF}}) {
    for (int row = 0; row < height; ++row) {
      if (glyphs[static_cast<size_t>(code * height + row)] != want) {
        error = "does not show code " + std::to_string(code) + " as the PC does";
        return false;
      }
    }
  }
  return true;
}

bool ReadGlyphs(const std::string& path, int height, std::vector<uint8_t>& glyphs) {
  PngPixels png;
  std::string error;
  if (!ReadPng(path, png, error) || !CutGlyphs(png, height, glyphs, error)) {
    std::fprintf(stderr, "fontconv: %s %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// One glyph drawn at `size` pixels a side, a row of bits a line (bit size - 1
// leftmost); false when it does not fit its cell or its pen does not advance by
// exactly one cell.
bool Rasterise(FT_Face face, FT_UInt glyph, int size, std::vector<uint32_t>& rows) {
  rows.assign(static_cast<size_t>(size), 0);
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0 ||
      FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_NO_HINTING) != 0) {
    return false;
  }
  const FT_GlyphSlot slot = face->glyph;
  const int baseline = static_cast<int>(face->size->metrics.ascender >> 6);
  if (slot->advance.x != size * 64) return false;
  const FT_Bitmap& bitmap = slot->bitmap;
  for (unsigned int r = 0; r < bitmap.rows; ++r) {
    const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
    for (unsigned int c = 0; c < bitmap.width; ++c) {
      if ((line[c / 8] & (0x80 >> (c % 8))) == 0) continue;
      const int x = slot->bitmap_left + static_cast<int>(c);
      const int y = baseline - slot->bitmap_top + static_cast<int>(r);
      if (x < 0 || x >= size || y < 0 || y >= size) return false;
      rows[static_cast<size_t>(y)] |= 1u << (size - 1 - x);
    }
  }
  return true;
}

// Whether `big` is `small` with every pixel doubled both ways.
bool Doubled(const std::vector<uint32_t>& small, const std::vector<uint32_t>& big) {
  for (size_t y = 0; y < big.size(); ++y) {
    uint32_t want = 0;
    for (int x = 0; x < 8; ++x) {
      if ((small[y / 2] >> (7 - x)) & 1) want |= 3u << (14 - 2 * x);
    }
    if (big[y] != want) return false;
  }
  return true;
}

// The ROM's shapes of codes 0..127, each drawn at 8 and at 16 pixels: the second
// must be the first doubled, which holds only when the outlines sit on the pixel
// grid, so nothing was rounded.
bool ReadRomFont(const std::string& path, std::vector<uint8_t>& glyphs) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "fontconv: cannot open %s (install fonts-pc-extra)\n", path.c_str());
    if (library != nullptr) FT_Done_FreeType(library);
    return false;
  }
  std::string error;
  glyphs.assign(128 * 8, 0);
  for (int code = 0; code < 128 && error.empty(); ++code) {
    const char32_t u = Cp437ToUnicode(static_cast<uint8_t>(code));
    const FT_UInt glyph = FT_Get_Char_Index(face, u);
    std::vector<uint32_t> small, big;
    if (glyph == 0 && u != U' ') {
      error = "has no glyph for code " + std::to_string(code);
    } else if (glyph != 0 && (!Rasterise(face, glyph, 8, small) || !Rasterise(face, glyph, 16, big) ||
                              !Doubled(small, big))) {
      error = "does not draw code " + std::to_string(code) + " on an 8x8 pixel grid";
    } else if (glyph != 0) {
      for (int r = 0; r < 8; ++r) glyphs[static_cast<size_t>(code * 8 + r)] = static_cast<uint8_t>(small[static_cast<size_t>(r)]);
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (!error.empty()) std::fprintf(stderr, "fontconv: %s %s\n", path.c_str(), error.c_str());
  return error.empty();
}

void WriteArray(std::ofstream& out, const char* name, const uint8_t* bytes, size_t count) {
  out << "const uint8_t " << name << "[" << count << "] = {";
  WriteCppBytes(out, {bytes, count}, 16);
  out << "};\n";
}

// One font's glyphs as a C++ array, with the licence and the copyright of what
// they were cut from.
bool WriteFontFile(const char* path, const char* name, const std::vector<uint8_t>& glyphs,
                   const char* licence, const char* copyright, const char* origin) {
  std::ofstream out(path);
  // REUSE-IgnoreStart
  out << "// SPDX-License-Identifier: " << licence << "\n"
      << "// SPDX-FileCopyrightText: " << copyright << "\n"
      // REUSE-IgnoreEnd
      << "// Generated by tools/fontconv from " << origin << ". Do not edit.\n"
      << "#include \"platform/fonts.h\"\n\nnamespace pc {\n\n";
  WriteArray(out, name, glyphs.data(), glyphs.size());
  out << "\n}  // namespace pc\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--codes") {
    const std::vector<uint8_t> cells = CodeCells();
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(cells.data()), static_cast<std::streamsize>(cells.size()));
    return out ? 0 : 1;
  }
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: fontconv --codes OUT.bin | fontconv TEXT-OUT.cpp ROM-OUT.cpp TEXT-8x16.png ROM-FONT.ttf\n");
    return 2;
  }
  std::vector<uint8_t> text, rom;
  if (!ReadGlyphs(argv[3], 16, text) || !ReadRomFont(argv[4], rom)) return 1;
  // Each font to a file of its own, under its own terms (as packaging/copyright states them).
  const bool text_written = WriteFontFile(argv[1], "kTextFont8x16", text,
                                          "BSD-2-Clause",
                                          "2011-2019 Stefan Vogt, 2011-2019 Brian Cassidy, 2011-2022 Frederic Cambus",
                                          "ansilove's rendering of its VGA 80x25 font (Debian's ansilove)");
  const bool rom_written = WriteFontFile(argv[2], "kRomFont8x8", rom, "CC-BY-SA-4.0", "2015-2016 VileR",
                                         "Px_IBM_BIOS of the Ultimate Oldschool PC Font Pack (Debian's fonts-pc-extra)");
  return text_written && rom_written ? 0 : 1;
}
