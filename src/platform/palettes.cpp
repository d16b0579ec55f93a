// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* The palettes the video BIOS loads with a mode set: for text mode the 64 EGA
 * colours (bits 0-2 blue, green, red at 2/3, bits 3-5 at 1/3), for mode 13h the
 * standard 256-colour set: 16 EGA colours, a grey ramp, 9 hue wheels, 8 black.
 */
#include <array>

#include "platform/machine.h"

namespace pc::internal {

void LoadTextPalette(std::array<uint8_t, 768>& dac) {
  dac.fill(0);
  for (int i = 0; i < 64; ++i) {
    const auto level = [i](int high_bit, int low_bit) {
      return static_cast<uint8_t>(((i >> high_bit) & 1) * 42 + ((i >> low_bit) & 1) * 21);
    };
    dac[static_cast<size_t>(i * 3 + 0)] = level(2, 5);
    dac[static_cast<size_t>(i * 3 + 1)] = level(1, 4);
    dac[static_cast<size_t>(i * 3 + 2)] = level(0, 3);
  }
}

void LoadGraphicsPalette(std::array<uint8_t, 768>& dac) {
  dac.fill(0);
  // The sixteen colours as the attribute controller shows them in text mode.
  std::array<uint8_t, 768> text{};
  LoadTextPalette(text);
  constexpr int kAttributeEntries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int c = 0; c < 16; ++c) {
    for (int k = 0; k < 3; ++k) {
      dac[static_cast<size_t>(c * 3 + k)] = text[static_cast<size_t>(kAttributeEntries[c] * 3 + k)];
    }
  }
  constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int g = 0; g < 16; ++g) {
    for (int k = 0; k < 3; ++k) dac[static_cast<size_t>((16 + g) * 3 + k)] = kGreys[g];
  }
  // Each wheel runs blue, magenta, red, yellow, green, cyan in 24 steps between a
  // low and a high level; five levels per wheel.
  constexpr uint8_t kWheels[9][5] = {
      {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  for (int w = 0; w < 9; ++w) {
    const uint8_t* v = kWheels[w];
    for (int h = 0; h < 24; ++h) {
      const int phase = h / 4, step = h % 4;
      uint8_t rgb[3];
      const uint8_t up = v[step], down = v[4 - step], lo = v[0], hi = v[4];
      switch (phase) {
        case 0: rgb[0] = up; rgb[1] = lo; rgb[2] = hi; break;    // blue to magenta
        case 1: rgb[0] = hi; rgb[1] = lo; rgb[2] = down; break;  // magenta to red
        case 2: rgb[0] = hi; rgb[1] = up; rgb[2] = lo; break;    // red to yellow
        case 3: rgb[0] = down; rgb[1] = hi; rgb[2] = lo; break;  // yellow to green
        case 4: rgb[0] = lo; rgb[1] = hi; rgb[2] = up; break;    // green to cyan
        default: rgb[0] = lo; rgb[1] = down; rgb[2] = hi; break; // cyan to blue
      }
      for (int k = 0; k < 3; ++k) dac[static_cast<size_t>((32 + w * 24 + h) * 3 + k)] = rgb[k];
    }
  }
}

}  // namespace pc::internal
