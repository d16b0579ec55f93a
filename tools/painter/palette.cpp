// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "painter/palette.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

Rgb Mix(const Rgb& a, const Rgb& b, double f) {
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

}  // namespace

Ramp AddRamp(PaletteBuilder& palette, int count, std::initializer_list<Stop> stops) {
  if (count < 2 || palette.used + count > kPaletteEntries || stops.size() < 2) return {};
  const std::vector<Stop> s(stops);
  Ramp ramp{palette.used, count};
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / (count - 1);
    size_t k = 0;
    while (k + 2 < s.size() && t > s[k + 1].at) ++k;
    const double span = s[k + 1].at - s[k].at;
    const double f = span > 0 ? std::clamp((t - s[k].at) / span, 0.0, 1.0) : 0.0;
    palette.entries[static_cast<size_t>(ramp.first + i)] = Mix(s[k].colour, s[k + 1].colour, f);
  }
  palette.used += count;
  return ramp;
}

uint8_t Shade(Ramp ramp, double t) {
  const double position = std::clamp(t, 0.0, 1.0) * (ramp.count - 1);
  return static_cast<uint8_t>(ramp.first + std::lround(position));
}

std::array<uint8_t, kPaletteEntries * 3> PaletteBytes(const PaletteBuilder& palette) {
  std::array<uint8_t, kPaletteEntries * 3> bytes{};
  for (size_t i = 0; i < kPaletteEntries; ++i) {
    const Rgb& c = palette.entries[i];
    const double parts[3] = {c.r, c.g, c.b};
    for (size_t k = 0; k < 3; ++k) {
      // Not clipped at 63: a ramp that overshoots must be caught by the palette check.
      bytes[i * 3 + k] = static_cast<uint8_t>(std::lround(std::clamp(parts[k], 0.0, 255.0)));
    }
  }
  return bytes;
}
