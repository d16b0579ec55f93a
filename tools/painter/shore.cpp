// SPDX-License-Identifier: CC-BY-SA-4.0
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "painter/shore.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "painter/noise.h"

namespace {

// The row where the ground starts in each column: the left bank climbs out of the
// frame, the right spit is low and short.
double ShoreTop(double x) {
  const double left = 200 - 38 * std::pow(std::clamp(1 - x / 132.0, 0.0, 1.0), 1.25);
  const double right = 200 - 17 * std::pow(std::clamp((x - 252) / 68.0, 0.0, 1.0), 1.1);
  return std::min(left, right) + 2 * (Fractal(x / 9.0, 1.5, 91, 3, 0.5) - 0.5);
}

struct Pine {
  double x, height;
};

constexpr Pine kPines[] = {{9, 72}, {27, 50}, {42, 61}, {59, 37}, {74, 45},
                           {90, 27}, {104, 17}, {291, 40}, {306, 29}};

// How far across its own half-width a pixel lies in a pine, or nothing when it is
// outside it. Tiers of branches widen downwards and start narrow again; `tier`
// gives where in its tier the row is (0 at the top of a tier, 1 at its tips).
struct PineCut {
  bool inside = false;
  double across = 0;  // -1 at the left edge, 1 at the right
  double tier = 0;
};

PineCut InPine(int x, int y, const Pine& p) {
  const double foot_y = ShoreTop(p.x) + 2;
  const double top = foot_y - p.height;
  if (y < top || y > foot_y) return {};
  const double along = (y - top) / p.height;
  const double tiers = 4 + p.height / 20;
  const double tier = std::fmod(along * tiers, 1.0);
  const double half_width =
      std::max(1.0, p.height * 0.22 * (0.2 + 0.8 * along) * (0.5 + 0.5 * tier));
  const double jag = 0.9 * (Hash01(x, y, 131) - 0.5);
  const double dx = x + 0.5 - p.x;
  if (std::abs(dx) >= half_width + jag && std::abs(dx) >= 1.0) return {};
  return {true, std::clamp(dx / half_width, -1.0, 1.0), tier};
}

bool Ground(int x, int y) { return y >= ShoreTop(x + 0.5); }

// Which pine covers each pixel above the ground, and where in it the pixel lies.
struct Cover {
  std::vector<int> pine_of;
  std::vector<double> across, tier;
};

Cover CoverPines() {
  Cover c;
  c.pine_of.assign(static_cast<size_t>(kW) * kH, -1);
  c.across.assign(c.pine_of.size(), 0);
  c.tier.assign(c.pine_of.size(), 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int i = 0; i < static_cast<int>(std::size(kPines)); ++i) {
        const PineCut cut = InPine(x, y, kPines[i]);
        if (!cut.inside || Ground(x, y)) continue;
        const size_t at = static_cast<size_t>(y * kW + x);
        c.pine_of[at] = i;
        c.across[at] = cut.across;
        c.tier[at] = cut.tier;
      }
  return c;
}

}  // namespace

std::vector<int> PineMap() { return CoverPines().pine_of; }

void PaintShore(const Ramps& r, std::vector<uint8_t>& pixels) {
  const Cover cover = CoverPines();
  const std::vector<int>& pine_of = cover.pine_of;
  auto solid = [&](int x, int y) {
    if (x < 0 || x >= kW || y < 0) return false;
    return y >= kH || Ground(x, y) || pine_of[static_cast<size_t>(y * kW + x)] >= 0;
  };
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const size_t at = static_cast<size_t>(y * kW + x);
      if (!solid(x, y)) continue;
      const int toward = x < kSunX ? 1 : -1;  // the column step towards the sun
      const bool rim = !solid(x + toward, y) || !solid(x, y - 1);
      const double warmth = std::exp(-std::pow((x - kSunX) / 120.0, 2));
      if (pine_of[at] >= 0) {
        // Four tones and a rim: the shade under each tier, the body, the side that
        // faces the sun, the branch tips that catch the light, and the lit edge.
        const double sunward = cover.across[at] * toward;
        double t = 0.3;
        if (cover.tier[at] < 0.2) t = 0.0;
        else if (sunward > 0.4 && cover.tier[at] > 0.45) t = 0.9;
        else if (sunward > 0.05) t = 0.55;
        if (rim && sunward > -0.3) {
          pixels[at] = Shade(r.sun, 0.05 + 0.35 * warmth);
          continue;
        }
        pixels[at] = Shade(r.pine, t);
        continue;
      }
      // The ground: rock lit along its top edge, darker further in, with tufts.
      const double depth = y - ShoreTop(x + 0.5);
      if (rim && depth < 1.5) {
        pixels[at] = Shade(r.sun, 0.05 + 0.3 * warmth);
        continue;
      }
      const double tuft = Fractal(x / 6.0, y / 4.0, 97, 2, 0.5);
      pixels[at] = Shade(r.rock, std::clamp(0.28 - depth * 0.006 + 0.25 * (tuft - 0.5), 0.0, 1.0));
    }
  }
}
