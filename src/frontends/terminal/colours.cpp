// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/colours.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include "render/render.h"

namespace {

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int Red(uint32_t c) { return static_cast<int>(c >> 16 & 0xFF); }
int Green(uint32_t c) { return static_cast<int>(c >> 8 & 0xFF); }
int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }
uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r << 16 | g << 8 | b); }

// Weighted for the eye: green counts most, blue least.
int Distance(uint32_t a, uint32_t b) {
  const int dr = Red(a) - Red(b), dg = Green(a) - Green(b), db = Blue(a) - Blue(b);
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

int NearestLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
  }
  return best;
}

}  // namespace

uint32_t DacColour(const std::array<uint8_t, 768>& dac, int entry) {
  const auto at = [&](int k) { return uint32_t{DacToByte(dac[static_cast<size_t>(entry * 3 + k)])}; };
  return at(0) << 16 | at(1) << 8 | at(2);
}

uint8_t Nearest256(uint32_t rgb) {
  const int r = NearestLevel(Red(rgb)), g = NearestLevel(Green(rgb)), b = NearestLevel(Blue(rgb));
  const uint32_t cube = Rgb(kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]);
  // The grey ramp: 8, 18, ..., 238 at 232..255.
  const int mean = (Red(rgb) + Green(rgb) + Blue(rgb)) / 3;
  int grey_step = 0, grey_distance = 1 << 30;
  for (int s = std::clamp((mean - 8) / 10 - 1, 0, 23); s <= std::clamp((mean - 8) / 10 + 1, 0, 23); ++s) {
    const int v = 8 + 10 * s;
    if (Distance(rgb, Rgb(v, v, v)) < grey_distance) {
      grey_distance = Distance(rgb, Rgb(v, v, v));
      grey_step = s;
    }
  }
  if (grey_distance < Distance(rgb, cube)) return static_cast<uint8_t>(232 + grey_step);
  return static_cast<uint8_t>(16 + 36 * r + 6 * g + b);
}

uint32_t AnsiColour(int n) {
  // VGA: 0xAA for a component, 0x55 added for the bright half; brown's green is 0x55.
  const int bright = n & 8 ? 0x55 : 0;
  int r = (n & 1 ? 0xAA : 0) + bright, g = (n & 2 ? 0xAA : 0) + bright, b = (n & 4 ? 0xAA : 0) + bright;
  if (n == 3) g = 0x55;
  return Rgb(r, g, b);
}

uint8_t Nearest16(uint32_t rgb) {
  int best = 0;
  for (int n = 1; n < 16; ++n) {
    if (Distance(rgb, AnsiColour(n)) < Distance(rgb, AnsiColour(best))) best = n;
  }
  return static_cast<uint8_t>(best);
}

uint32_t PenColour(ColourDepth depth, uint32_t rgb) {
  switch (depth) {
    case ColourDepth::kTrue: return rgb;
    case ColourDepth::k256: return Nearest256(rgb);
    case ColourDepth::k16: return Nearest16(rgb);
    case ColourDepth::kConsole16:  // the caller has chosen the palette entry
    case ColourDepth::kNone: break;
  }
  return 0;
}

std::string SgrColour(ColourDepth depth, bool background, uint32_t pen) {
  const char* selector = background ? "48;" : "38;";
  switch (depth) {
    case ColourDepth::kTrue:
      return selector + std::string("2;") + std::to_string(Red(pen)) + ';' + std::to_string(Green(pen)) + ';' +
             std::to_string(Blue(pen));
    case ColourDepth::k256:
      return selector + std::string("5;") + std::to_string(pen);
    case ColourDepth::k16:
      return std::to_string((background ? 40 : 30) + (pen >= 8 ? 60 : 0) + static_cast<int>(pen & 7));
    case ColourDepth::kConsole16:
      return std::to_string((background ? 40 : 30) + static_cast<int>(pen & 7));
    case ColourDepth::kNone: break;
  }
  return "";
}

int Luma(uint32_t rgb) { return (2 * Red(rgb) + 5 * Green(rgb) + Blue(rgb)) / 8; }

std::string ConsolePaletteEntry(int n, uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "\x1b]P%X%06X", n & 15, rgb & 0xFFFFFF);
  return text;
}

std::vector<uint32_t> ReduceColours(const std::vector<std::pair<uint32_t, uint32_t>>& weighted, size_t count) {
  using Box = std::vector<std::pair<uint32_t, uint32_t>>;
  std::vector<Box> boxes;
  if (!weighted.empty()) boxes.push_back(weighted);
  // Split the box with the widest spread along its widest channel, at the
  // weighted median, until there are enough boxes or none can be split.
  while (boxes.size() < count) {
    int best = -1, best_spread = 0, best_channel = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].size() < 2) continue;
      for (int channel = 0; channel < 3; ++channel) {
        int low = 255, high = 0;
        for (const auto& [c, w] : boxes[i]) {
          const int v = static_cast<int>(c >> (16 - 8 * channel) & 0xFF);
          low = std::min(low, v);
          high = std::max(high, v);
        }
        if (high - low > best_spread) {
          best_spread = high - low;
          best = static_cast<int>(i);
          best_channel = channel;
        }
      }
    }
    if (best < 0) break;
    Box& box = boxes[static_cast<size_t>(best)];
    const int shift = 16 - 8 * best_channel;
    std::sort(box.begin(), box.end(), [shift](const auto& a, const auto& b) {
      return (a.first >> shift & 0xFF) < (b.first >> shift & 0xFF);
    });
    uint64_t total = 0;
    for (const auto& entry : box) total += entry.second;
    uint64_t running = 0;
    size_t cut = 1;
    for (; cut + 1 < box.size(); ++cut) {
      running += box[cut - 1].second;
      if (running * 2 >= total) break;
    }
    Box upper(box.begin() + static_cast<std::ptrdiff_t>(cut), box.end());
    box.resize(cut);
    boxes.push_back(std::move(upper));
  }
  std::vector<uint32_t> palette;
  for (const Box& box : boxes) {
    uint64_t r = 0, g = 0, b = 0, w = 0;
    for (const auto& [c, weight] : box) {
      const uint64_t k = std::max<uint32_t>(weight, 1);
      r += Red(c) * k;
      g += Green(c) * k;
      b += Blue(c) * k;
      w += k;
    }
    palette.push_back(Rgb(static_cast<int>(r / w), static_cast<int>(g / w), static_cast<int>(b / w)));
  }
  return palette;
}

size_t NearestOf(const std::vector<uint32_t>& palette, uint32_t rgb) {
  size_t best = 0;
  for (size_t i = 1; i < palette.size(); ++i) {
    if (Distance(rgb, palette[i]) < Distance(rgb, palette[best])) best = i;
  }
  return best;
}
