#include "painter/scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "painter/lettering.h"
#include "painter/noise.h"
#include "painter/palette.h"

namespace {

constexpr int kW = kPictureWidth, kH = kPictureHeight;
constexpr int kHorizon = 128;               // first row of the lake
constexpr double kSunX = 160, kSunY = 92;   // centre of the sun
constexpr double kSunRadius = 40;           // across; the display stretches rows by 1.2
constexpr double kAspect = 1.2;

struct Ramps {
  Ramp sky, sun, cloud, far, near, water, glitter, deep, chrome_top, chrome_foot;
};

Ramps BuildPalette(PaletteBuilder& p) {
  Ramps r;
  r.sky = AddRamp(p, 64, {{0.00, {1, 1, 9}},    {0.22, {6, 3, 21}},   {0.42, {19, 6, 31}},
                          {0.58, {35, 9, 35}},  {0.71, {50, 15, 30}}, {0.83, {60, 28, 20}},
                          {0.91, {63, 42, 17}}, {1.00, {63, 55, 30}}});
  r.water = AddRamp(p, 48, {{0.0, {0, 1, 7}},    {0.35, {8, 4, 21}},  {0.62, {26, 8, 30}},
                            {0.82, {44, 16, 26}}, {0.92, {55, 29, 21}}, {1.0, {60, 40, 25}}});
  r.near = AddRamp(p, 40, {{0.0, {1, 0, 4}}, {0.4, {6, 2, 12}}, {0.65, {18, 6, 20}},
                           {1.0, {56, 25, 12}}});
  r.sun = AddRamp(p, 24, {{0.0, {62, 18, 8}}, {0.45, {63, 38, 10}}, {1.0, {63, 62, 44}}});
  r.far = AddRamp(p, 20, {{0.0, {12, 4, 23}}, {0.6, {28, 10, 34}}, {1.0, {46, 18, 34}}});
  r.cloud = AddRamp(p, 14, {{0.0, {9, 3, 17}}, {0.55, {30, 8, 28}}, {1.0, {61, 30, 24}}});
  r.glitter = AddRamp(p, 14, {{0.0, {50, 24, 12}}, {0.6, {63, 46, 22}}, {1.0, {63, 62, 48}}});
  r.deep = AddRamp(p, 10, {{0.0, {0, 0, 3}}, {1.0, {9, 4, 17}}});
  r.chrome_top = AddRamp(p, 10, {{0.0, {6, 10, 30}}, {0.6, {30, 42, 61}}, {1.0, {63, 63, 63}}});
  r.chrome_foot = AddRamp(p, 10, {{0.0, {10, 3, 3}}, {0.5, {40, 17, 7}}, {1.0, {63, 48, 24}}});
  return r;
}

// What the scene above the water holds at a pixel: which ramp and where along it.
enum class Layer : unsigned char { kSky, kSun, kCloud, kFar, kNear };

struct Sample {
  Layer layer = Layer::kSky;
  double t = 0;
};

double Sky(double x, double y) {
  const double dx = x - kSunX, dy = (y - kSunY) * kAspect;
  const double r = std::sqrt(dx * dx + dy * dy);
  const double base = 0.86 * std::pow(std::clamp(y / kHorizon, 0.0, 1.0), 1.45);
  const double glow = 0.20 * std::exp(-(r * r) / (75.0 * 75.0)) +
                      0.10 * std::exp(-(r * r) / (160.0 * 160.0));
  return std::clamp(base + glow * (0.35 + 0.65 * y / kHorizon), 0.0, 1.0);
}

// Skyline heights: the row where each range starts, per column.
double FarRidge(int x) {
  const double n = Fractal(x / 70.0, 3.5, 11, 5, 0.5);
  const double valley = std::exp(-std::pow((x - 150.0) / 70.0, 2));
  return 120 - 46 * (n - 0.25) + 10 * valley;
}

double NearRidge(int x) {
  const double side = std::pow(std::abs(x - 165.0) / 165.0, 1.6);
  const double n = Fractal(x / 38.0, 7.25, 23, 5, 0.55);
  return 131 - 62 * side - 22 * (n - 0.4) * (0.3 + side);
}

// A horizontal band of thin cloud streaks, lit from below near the sun.
double CloudDensity(double x, double y) {
  const double bands = std::exp(-std::pow((y - 60) / 9.0, 2)) * 0.9 +
                       std::exp(-std::pow((y - 79) / 4.0, 2)) * 0.8 +
                       std::exp(-std::pow((y - 104) / 2.5, 2)) * 0.9;
  const double n = Fractal(x / 55.0, y / 3.0, 41, 4, 0.5);
  return std::clamp((n - 0.52) * 4.0, 0.0, 1.0) * bands;
}

std::vector<Sample> PaintAbove(std::vector<double>& near_light) {
  std::vector<Sample> above(static_cast<size_t>(kW) * kHorizon);
  near_light.assign(above.size(), 0);
  for (int y = 0; y < kHorizon; ++y) {
    for (int x = 0; x < kW; ++x) {
      Sample s{Layer::kSky, Sky(x + 0.5, y + 0.5)};
      const double dx = x + 0.5 - kSunX, dy = (y + 0.5 - kSunY) * kAspect;
      const double r = std::sqrt(dx * dx + dy * dy);
      if (r < kSunRadius) {
        // Cut lines across the lower half, wider towards the bottom.
        const double below = (y + 0.5 - kSunY) / (kSunRadius / kAspect);
        bool cut = false;
        if (below > 0.05) {
          const double period = 7.0 - 3.0 * below;
          const double phase = std::fmod((y - kSunY) + 40 * period, period) / period;
          cut = phase < 0.12 + 0.45 * below;
        }
        if (cut) {
          s.t *= 0.78;  // the sky behind the sun shows through, a shade darker
        } else {
          s = {Layer::kSun, std::clamp(0.95 - 0.55 * (below + 1) / 2, 0.0, 1.0)};
        }
      }
      const double cloud = CloudDensity(x + 0.5, y + 0.5);
      if (cloud > 0.25) {
        const double lit = std::exp(-std::pow(std::abs(x - kSunX) / 90.0, 2)) *
                           std::clamp((y - 40) / 70.0, 0.0, 1.0);
        s = {Layer::kCloud, std::clamp(0.15 + 0.35 * cloud + 0.55 * lit, 0.0, 1.0)};
      }
      const double far = FarRidge(x);
      if (y >= far) {
        const double haze = (y - far) / std::max(1.0, kHorizon - far);
        // Slopes that face the sun catch its light; the sign turns smoothly at the sun.
        const double slope = FarRidge(x + 2) - FarRidge(x - 2);
        const double facing = slope * std::tanh((kSunX - x) / 25.0);
        const double lit = std::clamp(facing * 0.08, -0.15, 0.25);
        s = {Layer::kFar, std::clamp(0.25 + 0.5 * haze + lit - 0.15 * (1 - haze), 0.0, 1.0)};
      }
      const double near = NearRidge(x);
      if (y >= near) {
        const double slope = NearRidge(x + 1) - NearRidge(x - 1);
        const double facing = slope * std::tanh((kSunX - x) / 25.0);
        const double depth = y - near;
        double rim = 0;
        if (facing > 0) rim = std::clamp(facing * 0.3, 0.0, 1.0) * std::exp(-depth / 3.0);
        rim += 0.6 * std::exp(-depth / 1.2) * std::exp(-std::pow((x - kSunX) / 110.0, 2));
        const double rock = Fractal(x / 6.0, y / 4.0, 57, 3, 0.5);
        s = {Layer::kNear, std::clamp(0.05 + 0.18 * rock + 0.1 * (1 - depth / 60) + rim, 0.0, 1.0)};
        near_light[static_cast<size_t>(y * kW + x)] = rim;
      }
      above[static_cast<size_t>(y * kW + x)] = s;
    }
  }
  return above;
}

uint8_t AboveIndex(const Ramps& r, const Sample& s, int x, int y) {
  switch (s.layer) {
    case Layer::kSky: return Dither(r.sky, s.t, x, y);
    case Layer::kSun: return Dither(r.sun, s.t, x, y);
    case Layer::kCloud: return Dither(r.cloud, s.t, x, y);
    case Layer::kFar: return Dither(r.far, s.t, x, y);
    case Layer::kNear: return Dither(r.near, s.t, x, y);
  }
  return 0;
}

// The lake mirrors what stands above the horizon through ripples that grow towards
// the viewer, with glints on the sun's path.
uint8_t Water(const Ramps& r, const std::vector<Sample>& above, int x, int y) {
  const int d = y - kHorizon + 1;  // 1 at the horizon
  const double nearness = d / static_cast<double>(kH - kHorizon);
  const double wave = std::sin(d * 1.7 + 3 * std::sin(x / (9.0 + 30 * nearness) + d * 0.45));
  const double ox = wave * (0.6 + 5.0 * nearness);
  const double oy = wave * (0.3 + 1.5 * nearness);
  const int sx = std::clamp(static_cast<int>(std::lround(x + ox)), 0, kW - 1);
  const int sy = std::clamp(static_cast<int>(std::lround(kHorizon - d - oy)), 0, kHorizon - 1);
  const Sample& s = above[static_cast<size_t>(sy * kW + sx)];
  const double fade = 1 - 0.28 * nearness;
  const double path = std::exp(-std::pow((x - kSunX) / (12 + 40 * nearness), 2));
  const double sparkle = Hash01(x / 3, y, 77);
  if (path > 0.15 && sparkle > 1 - 0.35 * path && wave > 0.2) {
    return Dither(r.glitter, 0.55 + 0.45 * path * sparkle, x, y);
  }
  switch (s.layer) {
    case Layer::kSun:
      if (wave > -0.55) return Dither(r.glitter, s.t * 0.9 * fade, x, y);
      return Dither(r.water, 0.9 * fade, x, y);
    case Layer::kFar:
    case Layer::kNear: return Dither(r.deep, (0.25 + s.t * 0.7) * fade, x, y);
    case Layer::kCloud: return Dither(r.water, (0.35 + s.t * 0.55) * fade, x, y);
    case Layer::kSky: break;
  }
  return Dither(r.water, s.t * fade * (0.97 + 0.03 * wave), x, y);
}

// Dark shore and pines in the foreground, left and right.
double ShoreTop(int x) {
  const double left = 200 - 34 * std::pow(std::clamp(1 - x / 125.0, 0.0, 1.0), 1.3);
  const double right = 200 - 20 * std::pow(std::clamp((x - 250) / 70.0, 0.0, 1.0), 1.2);
  return std::min(left, right) + 2 * (Fractal(x / 9.0, 1.5, 91, 3, 0.5) - 0.5);
}

bool Pine(int x, int y, double foot_x, double foot_y, double height) {
  const double top = foot_y - height;
  if (y < top || y > foot_y) return false;
  const double along = (y - top) / height;
  // Tiers of branches: each widens downwards and starts narrow again.
  const double tiers = 5;
  const double tier = std::fmod(along * tiers, 1.0);
  const double half_width = height * 0.23 * (0.25 + 0.75 * along) * (0.55 + 0.45 * tier);
  const double jag = 0.8 * (Hash01(x, y, 131) - 0.5);
  return std::abs(x + 0.5 - foot_x) < half_width + jag || (std::abs(x + 0.5 - foot_x) < 1.0);
}

bool Foreground(int x, int y) {
  if (y >= ShoreTop(x)) return true;
  const struct {
    double x, height;
  } pines[] = {{14, 66}, {31, 48}, {47, 58}, {63, 34}, {78, 40}, {93, 24}, {300, 44}, {286, 30}};
  for (const auto& p : pines) {
    if (Pine(x, y, p.x, ShoreTop(static_cast<int>(p.x)) + 2, p.height)) return true;
  }
  return false;
}

// Chrome lettering: sky blue into white above the middle line, dark copper into gold
// below it, a black outline and a shadow cast down and right on the sky.
void Chrome(const Ramps& r, const std::vector<Sample>& above, const std::vector<TextPixel>& text,
            std::vector<uint8_t>& pixels) {
  constexpr int kShadow = 3;
  for (int y = kShadow; y < kHorizon; ++y) {
    for (int x = kShadow; x < kW; ++x) {
      const size_t at = static_cast<size_t>(y * kW + x);
      const size_t from = static_cast<size_t>((y - kShadow) * kW + (x - kShadow));
      if (text[at].mark == TextMark::kNone && text[from].mark != TextMark::kNone &&
          above[at].layer == Layer::kSky) {
        pixels[at] = Dither(r.sky, above[at].t * 0.4, x, y);
      }
    }
  }
  for (size_t at = 0; at < text.size(); ++at) {
    const int x = static_cast<int>(at % kW), y = static_cast<int>(at / kW);
    const TextPixel& t = text[at];
    if (t.mark == TextMark::kOutline) {
      pixels[at] = 0;
    } else if (t.mark == TextMark::kFace) {
      const double bevel = 0.12 * (1 - t.edge);
      pixels[at] = t.height < 0.52
                       ? Dither(r.chrome_top, t.height / 0.52 + bevel, x, y)
                       : Dither(r.chrome_foot, (t.height - 0.52) / 0.48 * 0.9 + bevel, x, y);
    }
  }
}

}  // namespace

std::array<uint8_t, kPictureFileBytes> PaintScene() {
  PaletteBuilder palette;
  const Ramps r = BuildPalette(palette);
  std::vector<double> near_light;
  const std::vector<Sample> above = PaintAbove(near_light);

  std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint8_t index = y < kHorizon ? AboveIndex(r, above[static_cast<size_t>(y * kW + x)], x, y)
                                   : Water(r, above, x, y);
      if (Foreground(x, y)) {
        // Lit faintly at the edges that face the sun.
        const bool edge = !Foreground(x + (x < kSunX ? 1 : -1), y) || !Foreground(x, y - 1);
        index = Dither(r.near, edge ? 0.2 : 0.02, x, y);
      }
      pixels[static_cast<size_t>(y * kW + x)] = index;
    }
  }

  // Stars in the dark upper sky.
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < kW; ++x) {
      const Sample& s = above[static_cast<size_t>(y * kW + x)];
      if (s.layer != Layer::kSky) continue;
      const double h = Hash01(x, y, 5);
      const double dark = std::clamp(1 - s.t / 0.45, 0.0, 1.0);
      if (h > 1 - 0.012 * dark) {
        const double b = Hash01(x, y, 6);
        pixels[static_cast<size_t>(y * kW + x)] = Dither(r.chrome_top, 0.45 + 0.55 * b * dark, x, y);
      }
    }
  }

  // The magazine's name in chrome, and the issue under its right end.
  TextStyle name;
  name.unit_x = 3.75;
  name.unit_y = 4.6;
  name.gap = 1.15;
  name.stroke = 1.7;
  name.outline = 1.1;
  name.slant = 0.18;
  const char* kName = "GLIMMERVOXHAVEN";
  const double name_width = TextWidth(kName, name) + name.slant * 6 * name.unit_y;
  name.left = (kW - name_width) / 2;
  name.top = 11;
  TextStyle issue = name;
  issue.unit_x = 2.2;
  issue.unit_y = 2.5;
  issue.gap = 1.3;
  issue.stroke = 1.05;
  issue.outline = 1.0;
  const char* kIssue = "ISSUE #2";
  issue.left = name.left + name_width - TextWidth(kIssue, issue) - issue.slant * 15 - 4;
  issue.top = name.top + 6 * name.unit_y + 5;
  Chrome(r, above, RasterText(kName, name, kW, kH), pixels);
  Chrome(r, above, RasterText(kIssue, issue, kW, kH), pixels);

  // Glints on the chrome: small four-pointed stars.
  const struct {
    double x, y;
    int arm;
  } glints[] = {{name.left + name.slant * 6 * name.unit_y + 2, name.top + 1, 4},
                {name.left + name_width - 3, name.top + 1, 3},
                {issue.left + TextWidth(kIssue, issue) + 4, issue.top + 1, 2}};
  for (const auto& g : glints) {
    const int gx = static_cast<int>(g.x), gy = static_cast<int>(g.y);
    for (int k = -g.arm; k <= g.arm; ++k) {
      const double fade = 1 - std::abs(k) / (g.arm + 1.0);
      const int ky = k * 2 / 3;  // shorter up and down: the display's rows are taller
      for (const auto& [px, py] : {std::pair{gx + k, gy}, std::pair{gx, gy + ky}}) {
        if (px < 0 || px >= kW || py < 0 || py >= kH) continue;
        pixels[static_cast<size_t>(py * kW + px)] = Dither(r.chrome_top, 0.55 + 0.45 * fade, px, py);
      }
    }
  }

  std::array<uint8_t, kPictureFileBytes> out{};
  const auto bytes = PaletteBytes(palette);
  std::copy(bytes.begin(), bytes.end(), out.begin());
  std::copy(pixels.begin(), pixels.end(), out.begin() + 768);
  return out;
}
