// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/record/yuv.h"

#include <cstddef>

namespace {

// BT.709 (Kr 0.2126, Kb 0.0722) onto 16..235 and 16..240, times 65536.
constexpr int32_t kYr = 11966, kYg = 40254, kYb = 4064;
constexpr int32_t kUr = -6597, kUg = -22187, kUb = 28784;
constexpr int32_t kVr = 28784, kVg = -26148, kVb = -2636;

inline int32_t R(uint32_t p) { return static_cast<int32_t>((p >> 16) & 0xFF); }
inline int32_t G(uint32_t p) { return static_cast<int32_t>((p >> 8) & 0xFF); }
inline int32_t B(uint32_t p) { return static_cast<int32_t>(p & 0xFF); }

inline uint8_t Luma(uint32_t p) {
  return static_cast<uint8_t>((kYr * R(p) + kYg * G(p) + kYb * B(p) + (16 << 16) + (1 << 15)) >> 16);
}

}  // namespace

void RgbToYuv420(const uint32_t* pixels, int width, int height, uint8_t* y_plane, int y_pitch, uint8_t* u_plane,
                 int u_pitch, uint8_t* v_plane, int v_pitch) {
  for (int y = 0; y + 1 < height; y += 2) {
    const uint32_t* top = pixels + static_cast<ptrdiff_t>(y) * width;
    const uint32_t* bottom = top + width;
    uint8_t* y_top = y_plane + static_cast<ptrdiff_t>(y) * y_pitch;
    uint8_t* y_bottom = y_top + y_pitch;
    for (int x = 0; x < width; ++x) {
      y_top[x] = Luma(top[x]);
      y_bottom[x] = Luma(bottom[x]);
    }
    uint8_t* u = u_plane + static_cast<ptrdiff_t>(y / 2) * u_pitch;
    uint8_t* v = v_plane + static_cast<ptrdiff_t>(y / 2) * v_pitch;
    for (int x = 0; x + 1 < width; x += 2) {
      const int32_t r = R(top[x]) + R(top[x + 1]) + R(bottom[x]) + R(bottom[x + 1]);
      const int32_t g = G(top[x]) + G(top[x + 1]) + G(bottom[x]) + G(bottom[x + 1]);
      const int32_t b = B(top[x]) + B(top[x + 1]) + B(bottom[x]) + B(bottom[x + 1]);
      // Four pixels' sums: a quarter of the scale, 128 and rounding in it.
      u[x / 2] = static_cast<uint8_t>((kUr * r + kUg * g + kUb * b + (128 << 18) + (1 << 17)) >> 18);
      v[x / 2] = static_cast<uint8_t>((kVr * r + kVg * g + kVb * b + (128 << 18) + (1 << 17)) >> 18);
    }
  }
}
