// Builds the virtual PC's two fonts from Debian's public-domain VGA console
// fonts: the 8x8 ROM shapes for codes 0..127 and the 8x16 text-mode shapes for
// all 256 codes, laid out by code page 437. Each code takes the first font in
// the list that has a glyph for its Unicode character; the few that none has are
// drawn here. Usage: fontconv OUT.cpp FONTDIR
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "render/cp437.h"

namespace {

struct Font {
  std::string name;
  int height = 0;
  std::vector<uint8_t> glyphs;           // height bytes per glyph, 8 pixels wide
  std::map<char32_t, int> glyph_of;      // Unicode to glyph index
};

std::vector<uint8_t> ReadGzip(const std::string& path) {
  std::vector<uint8_t> data;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return data;
  uint8_t buffer[65536];
  int got = 0;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + got);
  gzclose(file);
  return data;
}

// PSF version 1 with its Unicode table (the kind console-setup ships).
bool ParsePsf1(const std::vector<uint8_t>& d, Font& font) {
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04) return false;
  const int count = (d[2] & 1) ? 512 : 256;
  font.height = d[3];
  const size_t glyph_bytes = static_cast<size_t>(count) * static_cast<size_t>(font.height);
  if (d.size() < 4 + glyph_bytes) return false;
  font.glyphs.assign(d.begin() + 4, d.begin() + 4 + static_cast<long>(glyph_bytes));
  if (!(d[2] & 2)) return true;
  size_t pos = 4 + glyph_bytes;
  for (int glyph = 0; glyph < count && pos + 1 < d.size(); ++glyph) {
    bool in_sequence = false;
    while (pos + 1 < d.size()) {
      const char32_t code = static_cast<char32_t>(d[pos] | (d[pos + 1] << 8));
      pos += 2;
      if (code == 0xFFFF) break;
      if (code == 0xFFFE) in_sequence = true;
      if (!in_sequence && !font.glyph_of.count(code)) font.glyph_of[code] = glyph;
    }
  }
  return true;
}

// Shapes no console font carries, 8x8, bit 7 leftmost.
const std::map<char32_t, std::array<uint8_t, 8>> kDrawnHere = {
    {0x263A, {0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E}},
    {0x263B, {0x7E, 0xFF, 0xDB, 0xFF, 0xC3, 0xE7, 0xFF, 0x7E}},
    {0x25D8, {0xFF, 0xFF, 0xE7, 0xC3, 0xC3, 0xE7, 0xFF, 0xFF}},
    {0x25D9, {0xFF, 0xC3, 0x99, 0xBD, 0xBD, 0x99, 0xC3, 0xFF}},
    {0x2642, {0x0F, 0x07, 0x0F, 0x7D, 0xCC, 0xCC, 0xCC, 0x78}},
    {0x2640, {0x3C, 0x66, 0x66, 0x66, 0x3C, 0x18, 0x7E, 0x18}},
    {0x266B, {0x7F, 0x63, 0x7F, 0x63, 0x63, 0x67, 0xE6, 0xC0}},
    {0x263C, {0x99, 0x5A, 0x3C, 0xE7, 0xE7, 0x3C, 0x5A, 0x99}},
    {0x25BA, {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00}},
    {0x25C4, {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00}},
    {0x2195, {0x18, 0x3C, 0x7E, 0x18, 0x18, 0x7E, 0x3C, 0x18}},
    {0x203C, {0x66, 0x66, 0x66, 0x66, 0x66, 0x00, 0x66, 0x00}},
    {0x25AC, {0x00, 0x00, 0x00, 0x00, 0x7E, 0x7E, 0x7E, 0x00}},
    {0x21A8, {0x18, 0x3C, 0x7E, 0x18, 0x7E, 0x3C, 0x18, 0xFF}},
    {0x221F, {0x00, 0x00, 0xC0, 0xC0, 0xC0, 0xFE, 0x00, 0x00}},
    {0x2194, {0x00, 0x24, 0x66, 0xFF, 0x66, 0x24, 0x00, 0x00}},
    {0x25B2, {0x00, 0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x00, 0x00}},
    {0x25BC, {0x00, 0xFF, 0xFF, 0x7E, 0x3C, 0x18, 0x00, 0x00}},
    {0x2302, {0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0x00}},
    {0x20A7, {0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0xC7}},
    {0x2310, {0x00, 0x00, 0x00, 0xFC, 0xC0, 0xC0, 0x00, 0x00}},
};

// Blocks and the dark shade at full height, which the 16-line fonts lack:
// the shade alternates as the VGA's own does.
std::vector<uint8_t> TallDrawing(uint8_t code) {
  std::vector<uint8_t> rows(16, 0);
  for (int r = 0; r < 16; ++r) {
    const auto i = static_cast<size_t>(r);
    switch (code) {
      case 178: rows[i] = (r % 2 == 0) ? 0xDD : 0x77; break;
      case 220: rows[i] = r >= 8 ? 0xFF : 0x00; break;
      case 221: rows[i] = 0xF0; break;
      case 222: rows[i] = 0x0F; break;
      case 223: rows[i] = r < 8 ? 0xFF : 0x00; break;
      default: return {};
    }
  }
  return rows;
}

bool FromFont(const std::vector<Font>& fonts, char32_t u, int height, std::vector<uint8_t>& rows,
              std::string& source) {
  for (const Font& font : fonts) {
    if (font.height != height) continue;
    auto it = font.glyph_of.find(u);
    if (it == font.glyph_of.end()) continue;
    const size_t at = static_cast<size_t>(it->second) * static_cast<size_t>(height);
    for (int r = 0; r < height; ++r) rows[static_cast<size_t>(r)] = font.glyphs[at + static_cast<size_t>(r)];
    source = font.name;
    return true;
  }
  return false;
}

// One code's shape at `height` rows: from the first font that has it, else
// drawn here, else (for 16 rows) an 8-row shape doubled.
std::vector<uint8_t> Shape(const std::vector<Font>& fonts, uint8_t code, int height,
                           std::string& source) {
  std::vector<uint8_t> rows(static_cast<size_t>(height), 0);
  if (code == 0 || code == 32 || code == 255) {
    source = "blank";
    return rows;
  }
  const char32_t u = Cp437ToUnicode(code);
  if (FromFont(fonts, u, height, rows, source)) return rows;
  if (height == 16) {
    if (std::vector<uint8_t> tall = TallDrawing(code); !tall.empty()) {
      source = "drawn";
      return tall;
    }
    std::vector<uint8_t> small(8, 0);
    if (FromFont(fonts, u, 8, small, source)) {
      for (int r = 0; r < 16; ++r) rows[static_cast<size_t>(r)] = small[static_cast<size_t>(r / 2)];
      source = "doubled";
      return rows;
    }
  }
  auto drawn = kDrawnHere.find(u);
  if (drawn == kDrawnHere.end()) {
    source = "missing";
    return rows;
  }
  source = "drawn";
  // An 8x8 drawing doubled to 16 rows where needed.
  for (int r = 0; r < height; ++r) rows[static_cast<size_t>(r)] = drawn->second[static_cast<size_t>(r * 8 / height)];
  return rows;
}

void WriteArray(std::ofstream& out, const char* name, const std::vector<uint8_t>& bytes) {
  out << "const uint8_t " << name << "[" << bytes.size() << "] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 16 == 0 ? "\n    " : " ") << static_cast<int>(bytes[i]) << ",";
  }
  out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fontconv OUT.cpp FONTDIR\n");
    return 2;
  }
  const std::string dir = argv[2];
  std::vector<Font> fonts;
  for (const char* family : {"Uni2", "Uni1", "Lat15", "Lat38", "Lat2", "Greek", "Lat7"}) {
    for (const char* size : {"VGA16", "VGA8"}) {
      Font font;
      font.name = std::string(family) + "-" + size;
      const std::vector<uint8_t> data = ReadGzip(dir + "/" + font.name + ".psf.gz");
      if (!data.empty() && ParsePsf1(data, font)) fonts.push_back(std::move(font));
    }
  }
  if (fonts.empty()) {
    std::fprintf(stderr, "fontconv: no console fonts in %s (install console-setup-linux)\n", dir.c_str());
    return 1;
  }
  std::vector<uint8_t> rom, text;
  std::map<std::string, std::string> report;
  int missing = 0;
  for (int code = 0; code < 256; ++code) {
    std::string source;
    const std::vector<uint8_t> tall = Shape(fonts, static_cast<uint8_t>(code), 16, source);
    text.insert(text.end(), tall.begin(), tall.end());
    if (source == "drawn" || source == "doubled" || source == "missing") report["16:" + source] += " " + std::to_string(code);
    missing += source == "missing";
    if (code < 128) {
      const std::vector<uint8_t> small = Shape(fonts, static_cast<uint8_t>(code), 8, source);
      rom.insert(rom.end(), small.begin(), small.end());
      if (source == "drawn" || source == "missing") report["8:" + source] += " " + std::to_string(code);
      missing += source == "missing";
    }
  }
  for (const auto& [what, codes] : report) std::printf("fontconv: %s:%s\n", what.c_str(), codes.c_str());
  if (missing > 0) {
    std::fprintf(stderr, "fontconv: %d shapes found nowhere\n", missing);
    return 1;
  }
  std::ofstream out(argv[1]);
  out << "// Generated by tools/fontconv from Debian's console fonts. Do not edit.\n"
      << "#include \"platform/fonts.h\"\n\nnamespace pc {\n\n";
  WriteArray(out, "kRomFont8x8", rom);
  WriteArray(out, "kTextFont8x16", text);
  out << "\n}  // namespace pc\n";
  return out ? 0 : 1;
}
