// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/colours.h"

#include <algorithm>
#include <array>
#include <cmath>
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

double Linear(int component) {
  const double c = component / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Chroma lost and gained, and hue, cost these many times lightness: a hue is
// kept at the cost of lightness, as the eye follows a fade by its colour, and
// a grey stays grey. (Measured along the fades in bench/: hue errors.)
constexpr double kChromaLostWeight = 4;
constexpr double kChromaGainedWeight = 1.5;
constexpr double kHueWeight = 4;

// What showing `shown` for `wanted` costs.
double HueKeptCost(const Oklab& wanted, const Oklab& shown) {
  // Black has no hue to get wrong: a dark colour may go to black at the cost
  // of its lightness alone, as a fade ends there anyway.
  if (shown.L <= 0) return wanted.L * wanted.L;
  const double c1 = wanted.Chroma(), c2 = shown.Chroma();
  const double dl = shown.L - wanted.L, dc = c2 - c1;
  const double da = shown.a - wanted.a, db = shown.b - wanted.b;
  const double dh2 = std::max(0.0, da * da + db * db - dc * dc);  // the hue part of the difference
  const double lost = std::max(0.0, -dc), gained = std::max(0.0, dc);
  return dl * dl + kChromaLostWeight * kChromaLostWeight * lost * lost +
         kChromaGainedWeight * kChromaGainedWeight * gained * gained + kHueWeight * dh2;
}

struct Candidate {
  uint8_t index;
  Oklab lab;
};

template <size_t N>
uint8_t Cheapest(const std::array<Candidate, N>& candidates, uint32_t rgb) {
  // The same few colours come again and again (a text page has sixteen): the
  // last answers are kept, by colour.
  struct Memo {
    uint32_t key = 0xFFFFFFFF;
    uint8_t index = 0;
  };
  static thread_local std::array<Memo, 4096> memo{};
  Memo& m = memo[(rgb * 2654435761u >> 20) & 4095];
  if (m.key == rgb) return m.index;
  const Oklab wanted = ToOklab(rgb);
  double best_cost = 1e9;
  uint8_t best = candidates[0].index;
  for (const Candidate& c : candidates) {
    const double cost = HueKeptCost(wanted, c.lab);
    if (cost < best_cost) {
      best_cost = cost;
      best = c.index;
    }
  }
  m = {rgb, best};
  return best;
}

const std::array<Candidate, 240>& Candidates256() {
  static const std::array<Candidate, 240> candidates = [] {
    std::array<Candidate, 240> all{};
    for (int i = 16; i < 256; ++i) all[static_cast<size_t>(i - 16)] = {static_cast<uint8_t>(i), ToOklab(Colour256(i))};
    return all;
  }();
  return candidates;
}

}  // namespace

double Oklab::Chroma() const { return std::hypot(a, b); }

double Oklab::HueDegrees() const { return std::atan2(b, a) * 180.0 / 3.14159265358979323846; }

Oklab ToOklab(uint32_t rgb) {
  const double r = Linear(Red(rgb)), g = Linear(Green(rgb)), b = Linear(Blue(rgb));
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s, 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

uint32_t Colour256(int index) {
  if (index >= 232) {
    const int v = 8 + 10 * (index - 232);  // the grey ramp: 8, 18, ..., 238
    return Rgb(v, v, v);
  }
  const int k = std::max(index, 16) - 16;
  return Rgb(kCubeLevels[k / 36], kCubeLevels[k / 6 % 6], kCubeLevels[k % 6]);
}

uint32_t DacColour(const std::array<uint8_t, 768>& dac, int entry) {
  const auto at = [&](int k) { return uint32_t{DacToByte(dac[static_cast<size_t>(entry * 3 + k)])}; };
  return at(0) << 16 | at(1) << 8 | at(2);
}

uint8_t Nearest256(uint32_t rgb) { return Cheapest(Candidates256(), rgb); }

uint32_t AnsiColour(int n) {
  // VGA: 0xAA for a component, 0x55 added for the bright half; brown's green is 0x55.
  const int bright = n & 8 ? 0x55 : 0;
  int r = (n & 1 ? 0xAA : 0) + bright, g = (n & 2 ? 0xAA : 0) + bright, b = (n & 4 ? 0xAA : 0) + bright;
  if (n == 3) g = 0x55;
  return Rgb(r, g, b);
}

uint8_t Nearest16(uint32_t rgb) {
  static const std::array<Candidate, 16> candidates = [] {
    std::array<Candidate, 16> all{};
    for (int n = 0; n < 16; ++n) all[static_cast<size_t>(n)] = {static_cast<uint8_t>(n), ToOklab(AnsiColour(n))};
    return all;
  }();
  return Cheapest(candidates, rgb);
}

uint32_t PenColour(ColourDepth depth, uint32_t rgb) {
  switch (depth) {
    case ColourDepth::kTrue: return rgb;
    case ColourDepth::k256: return Nearest256(rgb);
    case ColourDepth::k16: return Nearest16(rgb);
    case ColourDepth::kConsole16:  // the caller has chosen the palette entry
    case ColourDepth::kPalette:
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
    case ColourDepth::kPalette:  // (an index: the sixteen set, or the 240 fixed beside them)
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

std::string PaletteEntries(const std::vector<std::pair<int, uint32_t>>& entries) {
  if (entries.empty()) return "";
  std::string out = "\x1b]4";
  for (const auto& [n, rgb] : entries) {
    char text[32];
    std::snprintf(text, sizeof text, ";%d;rgb:%02x/%02x/%02x", n & 255, Red(rgb), Green(rgb), Blue(rgb));
    out += text;
  }
  return out + "\x07";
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
