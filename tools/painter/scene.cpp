// SPDX-License-Identifier: CC-BY-SA-4.0
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "painter/scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "painter/composition.h"
#include "painter/landscape.h"
#include "painter/logo.h"
#include "painter/noise.h"
#include "painter/shore.h"

namespace {

// The clean-up a pixel artist does by hand: where the shading left a lone pixel or a
// 2 x 2 checker one palette entry off its neighbours, it takes their entry, so no
// two neighbouring entries are mixed in a pattern that only reads as noise.
void CleanUp(std::vector<uint8_t>& pixels) {
  auto at = [&](int x, int y) -> uint8_t& { return pixels[static_cast<size_t>(y * kW + x)]; };
  auto near = [](int a, int b) { return a - b == 1 || b - a == 1; };
  for (bool changed = true; changed;) {
    changed = false;
    for (int y = 1; y + 1 < kH; ++y)
      for (int x = 1; x + 1 < kW; ++x) {
        const uint8_t q = at(x - 1, y);
        if (near(at(x, y), q) && at(x + 1, y) == q && at(x, y - 1) == q && at(x, y + 1) == q) {
          at(x, y) = q;
          changed = true;
        }
      }
    for (int y = 0; y + 1 < kH; ++y)
      for (int x = 0; x + 1 < kW; ++x) {
        const uint8_t a = at(x, y), b = at(x + 1, y);
        if (near(a, b) && at(x, y + 1) == b && at(x + 1, y + 1) == a) {
          at(x + 1, y) = at(x, y + 1) = a;
          changed = true;
        }
      }
  }
}

}  // namespace

std::array<uint8_t, kPictureFileBytes> PaintScene() {
  PaletteBuilder palette;
  const Ramps r = BuildPalette(palette);
  const std::vector<Sample> above = PaintAbove();

  std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      pixels[static_cast<size_t>(y * kW + x)] =
          y < kHorizon ? AboveIndex(r, above[static_cast<size_t>(y * kW + x)]) : Water(r, above, x, y);
  PaintShore(r, pixels);
  CleanUp(pixels);

  // Stars in the dark upper sky, fewer towards the glow.
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < kW; ++x) {
      const Sample& s = above[static_cast<size_t>(y * kW + x)];
      if (s.layer != Layer::kSky) continue;
      const double dark = std::clamp(1 - s.t / 0.45, 0.0, 1.0);
      if (Hash01(x, y, 5) > 1 - 0.012 * dark) {
        pixels[static_cast<size_t>(y * kW + x)] = Shade(r.chrome_top, 0.45 + 0.55 * Hash01(x, y, 6) * dark);
      }
    }
  }

  PaintLogo(r, above, pixels);
  PaintSignature(r, pixels);

  std::array<uint8_t, kPictureFileBytes> out{};
  const auto bytes = PaletteBytes(palette);
  std::copy(bytes.begin(), bytes.end(), out.begin());
  std::copy(pixels.begin(), pixels.end(), out.begin() + 768);
  return out;
}
