/*
 * Builds a code page 437 glyph table from console fonts and draws text-mode cells with it.
 * LoadPsfFonts passes one table and one set of flags through the fonts in order, so an earlier
 * font wins and a later one only fills gaps. RenderTextCells then looks up each cell's code in
 * that table and its attribute in the palette.
 */
#include "common/text_font.h"

#include <zlib.h>

#include <map>

#include "common/cp437.h"

namespace {

// The sixteen text-mode colours as mode 3 loads them, 0..63 per component.
constexpr uint8_t kTextColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

// gzread passes a file without a gzip header through unchanged, so both kinds take this path. A
// file that cannot be opened gives no bytes, which AddPsfFont rejects as having no known header.
std::vector<uint8_t> ReadGzip(const std::string& path) {
  std::vector<uint8_t> bytes;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  uint8_t chunk[4096];
  int got = 0;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  gzclose(file);
  return bytes;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Adds the shapes of one font for the codes still missing; false on a read error.
bool AddPsfFont(const std::string& path, TextFont& font, std::array<bool, 256>& have) {
  const std::vector<uint8_t> b = ReadGzip(path);
  size_t header = 0, glyphs = 0, height = 0, stride = 0;
  bool psf2 = false;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    header = 4;
    glyphs = (b[2] & 1) ? 512 : 256;
    height = b[3];
    // PSF 1 glyphs are eight pixels wide, one byte a row, so a glyph takes as many bytes as it has
    // rows.
    stride = height;
    if ((b[2] & 2) == 0) return false;  // no Unicode table
  } else if (b.size() >= 32 && Le32(b, 0) == 0x864AB572u) {
    psf2 = true;
    header = Le32(b, 8);
    glyphs = Le32(b, 16);
    stride = Le32(b, 20);
    height = Le32(b, 24);
    if (Le32(b, 28) != 8 || (Le32(b, 12) & 1) == 0) return false;
  } else {
    return false;
  }
  // Bounds the glyph copies at the end: a PSF 1 font of 256 glyphs needs 4 + 256 * 16 = 4100 bytes
  // before its table.
  if (height != 16 || stride != 16 || b.size() < header + glyphs * stride) return false;

  // Unicode table: per glyph a list of code points, ended by FFFFh (PSF 1) or FFh (PSF 2).
  std::map<char32_t, size_t> glyph_of;
  size_t at = header + glyphs * stride;
  for (size_t g = 0; g < glyphs && at < b.size(); ++g) {
    // After the FFFEh or FEh marker come sequences of combined characters, not single ones, so the
    // rest of this glyph's list is read but not mapped.
    bool in_sequence = false;
    while (at < b.size()) {
      char32_t cp = 0;
      if (!psf2) {
        if (at + 1 >= b.size()) break;
        cp = b[at] | (b[at + 1] << 8);
        at += 2;
        if (cp == 0xFFFF) break;
        if (cp == 0xFFFE) in_sequence = true;
        else if (!in_sequence) glyph_of.emplace(cp, g);
      } else {
        // FFh and FEh never occur in UTF-8, so both are tested before a lead byte is taken.
        if (b[at] == 0xFF) {
          ++at;
          break;
        }
        if (b[at] == 0xFE) {
          in_sequence = true;
          ++at;
          continue;
        }
        std::string one;
        size_t len = b[at] < 0x80 ? 1 : b[at] < 0xE0 ? 2 : b[at] < 0xF0 ? 3 : 4;
        for (size_t k = 0; k < len && at < b.size(); ++k) one += static_cast<char>(b[at++]);
        std::u32string decoded;
        if (DecodeUtf8(one, decoded) && decoded.size() == 1 && !in_sequence) {
          glyph_of.emplace(decoded[0], g);
        }
      }
    }
  }

  // A code that no font has keeps its zero rows and shows blank; that is not an error.
  for (size_t code = 0; code < 256; ++code) {
    const auto found = glyph_of.find(Cp437ToUnicode(static_cast<uint8_t>(code)));
    if (have[code] || found == glyph_of.end()) continue;
    for (size_t row = 0; row < 16; ++row) font[code * 16 + row] = b[header + found->second * stride + row];
    have[code] = true;
  }
  return true;
}

}  // namespace

std::optional<TextFont> LoadPsfFonts(const std::vector<std::string>& paths) {
  TextFont font{};
  std::array<bool, 256> have{};
  have[0] = true;  // code 0 shows empty
  for (const std::string& path : paths) {
    if (!AddPsfFont(path, font, have)) return std::nullopt;
  }
  return font;
}

std::vector<uint8_t> RenderTextCells(const uint8_t* cells, const TextFont& font) {
  constexpr int kWidth = 720, kHeight = 400;
  std::vector<uint8_t> rgb(kWidth * kHeight * 3);
  for (int cell = 0; cell < 2000; ++cell) {
    const uint8_t code = cells[cell * 2];
    const uint8_t attribute = cells[cell * 2 + 1];
    // Cell 81 is the second of the second line: x0 = 9, y0 = 16.
    const int x0 = (cell % 80) * 9, y0 = (cell / 80) * 16;
    for (int row = 0; row < 16; ++row) {
      const uint8_t bits = font[code * 16 + row];
      for (int col = 0; col < 9; ++col) {
        // Line-drawing codes C0h..DFh repeat their eighth column in the ninth.
        const bool on = col < 8 ? (bits & (0x80 >> col)) != 0
                                : (code >= 0xC0 && code <= 0xDF && (bits & 1) != 0);
        const uint8_t* c = kTextColours[on ? (attribute & 15) : (attribute >> 4)];
        uint8_t* px = &rgb[((y0 + row) * kWidth + x0 + col) * 3];
        // Scales 0..63 to 0..255: 21 becomes 85, 42 becomes 170 and 63 becomes 255.
        for (int k = 0; k < 3; ++k) px[k] = static_cast<uint8_t>(c[k] * 255 / 63);
      }
    }
  }
  return rgb;
}
