#include "painter/palette.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Bayer matrix: thresholds 0..63 spread so that every 8 x 8 block mixes evenly.
constexpr int kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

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

uint8_t Dither(Ramp ramp, double t, int x, int y) {
  const double position = std::clamp(t, 0.0, 1.0) * (ramp.count - 1);
  const int below = static_cast<int>(std::floor(position));
  const double fraction = position - below;
  const double threshold = (kBayer8[y & 7][x & 7] + 0.5) / 64.0;
  const int step = fraction > threshold ? 1 : 0;
  return static_cast<uint8_t>(ramp.first + std::min(below + step, ramp.count - 1));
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
