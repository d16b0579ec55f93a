// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/sixel.h"

#include <algorithm>

namespace {

void AppendRun(std::string& out, char sixel, int count) {
  if (count > 3) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<size_t>(count), sixel);
  }
}

int Percent(uint32_t component) { return static_cast<int>((component * 100 + 127) / 255); }

}  // namespace

std::string SixelStart(int width, int height, const std::vector<uint32_t>& registers) {
  // P1 = 9: square pixels; P2 = 1: pixels not drawn keep what is under them.
  // Appended piece by piece: g++ 12 misreads `"#" + std::to_string(n)` as an
  // overlapping copy (-Wrestrict) once inlined.
  std::string out = "\x1bP9;1q\"1;1;";
  out += std::to_string(width);
  out += ';';
  out += std::to_string(height);
  for (size_t n = 0; n < registers.size(); ++n) {
    const uint32_t c = registers[n];
    out += '#';
    out += std::to_string(n);
    out += ";2;";
    out += std::to_string(Percent(c >> 16));
    out += ';';
    out += std::to_string(Percent(c >> 8 & 0xFF));
    out += ';';
    out += std::to_string(Percent(c & 0xFF));
  }
  return out;
}

std::string SixelBody(const IndexedImage& image, int register_count) {
  std::string out;
  std::vector<uint8_t> bits(static_cast<size_t>(image.width));
  std::vector<bool> present(static_cast<size_t>(std::max(register_count, 1)));
  for (int top = 0; top < image.height; top += 6) {
    std::fill(present.begin(), present.end(), false);
    const int band = std::min(6, image.height - top);
    for (int y = 0; y < band; ++y) {
      const int16_t* row = &image.pixels[static_cast<size_t>((top + y) * image.width)];
      for (int x = 0; x < image.width; ++x) {
        if (row[x] >= 0 && row[x] < register_count) present[static_cast<size_t>(row[x])] = true;
      }
    }
    bool first = true;
    for (int colour = 0; colour < register_count; ++colour) {
      if (!present[static_cast<size_t>(colour)]) continue;
      std::fill(bits.begin(), bits.end(), 0);
      for (int y = 0; y < band; ++y) {
        const int16_t* row = &image.pixels[static_cast<size_t>((top + y) * image.width)];
        for (int x = 0; x < image.width; ++x) {
          if (row[x] == colour) bits[static_cast<size_t>(x)] |= static_cast<uint8_t>(1 << y);
        }
      }
      // Trailing empty columns need not be sent.
      int end = image.width;
      while (end > 0 && bits[static_cast<size_t>(end - 1)] == 0) --end;
      if (!first) out += '$';  // back to the band's first column for the next colour
      first = false;
      out += '#' + std::to_string(colour);
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && bits[static_cast<size_t>(x + run)] == bits[static_cast<size_t>(x)]) ++run;
        AppendRun(out, static_cast<char>(63 + bits[static_cast<size_t>(x)]), run);
        x += run;
      }
    }
    if (top + 6 < image.height) out += '-';
  }
  out += "\x1b\\";
  return out;
}
