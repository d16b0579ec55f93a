// SPDX-License-Identifier: CC-BY-SA-4.0
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "painter/landscape.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "painter/noise.h"

namespace {

double SunDistance(double x, double y) {
  const double dx = x - kSunX, dy = (y - kSunY) * kAspect;
  return std::sqrt(dx * dx + dy * dy);
}

double Sky(double x, double y) {
  const double r = SunDistance(x, y);
  const double base = 0.04 + 0.8 * std::pow(std::clamp(y / kHorizon, 0.0, 1.0), 1.5);
  const double glow = 0.22 * std::exp(-(r * r) / (70.0 * 70.0)) +
                      0.10 * std::exp(-(r * r) / (150.0 * 150.0));
  return std::clamp(base + glow * (0.3 + 0.7 * y / kHorizon), 0.0, 1.0);
}

// The row where the far, hazy range starts in each column: seen only in the valley.
double FarRidge(int x) {
  const double n = Fractal(x / 36.0, 3.5, 11, 4, 0.5);
  return 111 - 18 * (n - 0.5) + 6 * std::exp(-std::pow((x - 128.0) / 30.0, 2));
}

// A range of peaks, each falling away at its own pitch on either side; the skyline
// is the highest of them, roughened.
struct Peak {
  double x, y, left, right;
};

template <size_t N>
double Skyline(const Peak (&peaks)[N], double x, uint32_t seed, double rough) {
  double top = 1e9;
  for (const Peak& p : peaks) {
    const double dx = x - p.x;
    top = std::min(top, p.y + (dx < 0 ? -dx * p.left : dx * p.right));
  }
  return top + rough * (Fractal(x / 19.0, 7.25, seed, 5, 0.55) - 0.5);
}

// The near mountains, front to back: a steep massif on the right whose foot comes
// down into the lake right of the sun, a long low shoulder on the left that hides
// the sun's lower edge; inside them, lower spurs stand in front of the main ridge.
constexpr Peak kMain[] = {{20, 73, 0.5, 0.62}, {56, 88, 0.6, 0.45}, {96, 104, 0.6, 0.38},
                          {196, 104, 1.1, 0.5}, {232, 64, 0.95, 0.42}, {292, 70, 0.5, 0.5}};
constexpr Peak kSpurs1[] = {{24, 104, 0.5, 0.5}, {256, 86, 0.8, 0.6}, {318, 90, 0.6, 0.6}};
constexpr Peak kSpurs2[] = {{-6, 110, 0.5, 0.4}, {70, 116, 0.5, 0.5}, {214, 108, 0.9, 0.7},
                            {282, 104, 0.7, 0.6}};

double NearRidge(double x) { return Skyline(kMain, x, 23, 10); }

// Which range stands in front at (x, y) (0 the main ridge, then the spurs, -1 none),
// and the row where its skyline passes in that column.
std::pair<int, double> RangeAt(double x, double y) {
  const double main = NearRidge(x);
  // A spur shows only inside the massif, never above its skyline.
  const double spur2 = Skyline(kSpurs2, x, 29, 6);
  if (y >= spur2 && spur2 > main + 3) return {2, spur2};
  const double spur1 = Skyline(kSpurs1, x, 31, 7);
  if (y >= spur1 && spur1 > main + 3) return {1, spur1};
  return {y >= main ? 0 : -1, main};
}

// How much the face of a range turns to the sun: its skyline falls towards the sun
// on the lit side of each peak.
double Facing(int range, double x) {
  auto ridge = [range](double at) {
    return range == 0 ? Skyline(kMain, at, 23, 0) : range == 1 ? Skyline(kSpurs1, at, 31, 0)
                                                    : Skyline(kSpurs2, at, 29, 0);
  };
  const double slope = (ridge(x + 3) - ridge(x - 3)) / 6;
  const double toward = std::tanh((x - kSunX) / 30.0);  // > 0: the sun lies to the left
  return std::clamp(-slope * toward * 2.5, -1.0, 1.0);
}

// A horizontal band of thin cloud streaks, lit from below near the sun.
double CloudDensity(double x, double y) {
  const double bands = std::exp(-std::pow((y - 62) / 8.0, 2)) * 0.9 +
                       std::exp(-std::pow((y - 80) / 3.5, 2)) * 0.8 +
                       std::exp(-std::pow((y - 104) / 2.2, 2)) * 0.9;
  const double n = Fractal(x / 55.0, y / 3.0, 41, 4, 0.5);
  return std::clamp((n - 0.52) * 4.0, 0.0, 1.0) * bands;
}

Sample SunOrSky(int x, int y) {
  Sample s{Layer::kSky, Sky(x + 0.5, y + 0.5)};
  if (SunDistance(x + 0.5, y + 0.5) >= kSunRadius) return s;
  // Cut lines across the lower half, wider towards the bottom.
  const double below = (y + 0.5 - kSunY) / (kSunRadius / kAspect);
  if (below > 0.05) {
    const double period = 6.0 - 2.5 * below;
    const double phase = std::fmod((y - kSunY) + 40 * period, period) / period;
    if (phase < 0.1 + 0.4 * below) {
      s.t *= 0.85;  // the sky behind the sun shows through, a shade darker
      return s;
    }
  }
  return {Layer::kSun, std::clamp(0.97 - 0.5 * (below + 1) / 2, 0.0, 1.0)};
}

}  // namespace

std::vector<Sample> PaintAbove() {
  std::vector<Sample> above(static_cast<size_t>(kW) * kHorizon);
  for (int y = 0; y < kHorizon; ++y) {
    for (int x = 0; x < kW; ++x) {
      Sample s = SunOrSky(x, y);
      const double cloud = CloudDensity(x + 0.5, y + 0.5);
      if (cloud > 0.25) {
        const double lit = std::exp(-std::pow((x - kSunX) / 85.0, 2)) *
                           std::clamp((y - 40) / 70.0, 0.0, 1.0);
        s = {Layer::kCloud, std::clamp(0.12 + 0.35 * cloud + 0.55 * lit, 0.0, 1.0)};
      }
      const double far = FarRidge(x);
      if (y >= far) {
        const double haze = (y - far) / std::max(1.0, kHorizon - far);
        const double near_sun = std::exp(-std::pow((x - kSunX) / 50.0, 2));
        s = {Layer::kFar, std::clamp(0.2 + 0.55 * haze + 0.3 * near_sun * (y - far < 2), 0.0, 1.0)};
      }
      const auto [range, ridge] = RangeAt(x + 0.5, y + 0.5);
      if (range >= 0) {
        const double depth = y + 0.5 - ridge;
        const double facing = Facing(range, x + 0.5);
        const double warmth = std::exp(-std::pow((x - kSunX) / 110.0, 2));
        if (range == 0 && depth < 1.6 && facing > 0.25) {
          // Rim light: the edge that faces the sun burns in the sun's own colours.
          s = {Layer::kRim, std::clamp(0.15 + 0.65 * warmth + 0.1 * facing, 0.0, 0.95)};
        } else {
          // Lit and shaded faces, a lighter line along each spur's crest, the haze
          // of the lake towards the water, and a little grain in the rock.
          const double crest = depth < 1.5 && facing > 0 ? 0.18 : 0;
          const double haze = std::clamp((y - 80) / 48.0, 0.0, 1.0) * 0.12;
          const double grain = 0.1 * (Fractal(x / 7.0, y / 5.0, 57, 2, 0.5) - 0.5);
          s = {Layer::kRock,
               std::clamp(0.38 + 0.24 * facing + crest + haze + 0.1 * warmth + grain, 0.0, 1.0)};
        }
      }
      above[static_cast<size_t>(y * kW + x)] = s;
    }
  }
  return above;
}

uint8_t AboveIndex(const Ramps& r, const Sample& s) {
  switch (s.layer) {
    case Layer::kSky: return Shade(r.sky, s.t);
    case Layer::kSun: return Shade(r.sun, s.t);
    case Layer::kCloud: return Shade(r.cloud, s.t);
    case Layer::kFar: return Shade(r.far, s.t);
    case Layer::kRock: return Shade(r.rock, s.t);
    case Layer::kRim: return Shade(r.sun, s.t);
  }
  return 0;
}

// The lake mirrors what stands above the horizon through ripples that grow towards
// the viewer, with glints on the sun's path, no wider than the sun.
uint8_t Water(const Ramps& r, const std::vector<Sample>& above, int x, int y) {
  const int d = y - kHorizon + 1;  // 1 at the horizon
  const double nearness = d / static_cast<double>(kH - kHorizon);
  const double wave = std::sin(d * 1.7 + 3 * std::sin(x / (9.0 + 30 * nearness) + d * 0.45));
  const double ox = wave * (0.6 + 4.0 * nearness);
  const double oy = wave * (0.3 + 1.2 * nearness);
  const int sx = std::clamp(static_cast<int>(std::lround(x + ox)), 0, kW - 1);
  const int sy = std::clamp(static_cast<int>(std::lround(kHorizon - d - oy)), 0, kHorizon - 1);
  const Sample& s = above[static_cast<size_t>(sy * kW + sx)];
  const double fade = 1 - 0.25 * nearness;
  const double path = std::exp(-std::pow((x - kSunX) / (9 + 16 * nearness), 2));
  const double sparkle = Hash01(x / 4, y, 77);
  if (path > 0.2 && sparkle > 1 - 0.4 * path && wave > 0.3) {
    return Shade(r.sun, 0.6 + 0.4 * path * sparkle);
  }
  switch (s.layer) {
    case Layer::kSun:
      if (wave > -0.5) return Shade(r.sun, s.t * 0.92 * fade);
      return Shade(r.water, 0.92 * fade);
    case Layer::kRim: return Shade(r.sun, s.t * 0.45 * fade);
    case Layer::kFar:
    case Layer::kRock:
      // Where a ripple tilts towards the viewer it shows the sky, not the land.
      if (wave > 0.93 && Hash01(x / 6, y, 78) > 0.4) return Shade(r.water, 0.55 * fade);
      return Shade(r.deep, (0.1 + s.t * 0.8) * fade);
    case Layer::kCloud: return Shade(r.water, (0.35 + s.t * 0.55) * fade);
    case Layer::kSky: break;
  }
  return Shade(r.water, s.t * fade * (0.97 + 0.03 * wave));
}
