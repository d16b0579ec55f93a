// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "render/scale.h"

#include <algorithm>
#include <cmath>

namespace {

// Works out once, per output column and row, which source pixels to blend, then applies those
// tables to rectangles of pixels. MakeScaleMap fits the box and builds both tables, which stay
// valid until the source or window size changes. OutputRect searches them to turn a changed source
// rectangle into output pixels, and Scale draws such a rectangle. Table indexes count from the
// box's corner, while rectangles are in output coordinates, so the box offset is added or
// subtracted between them.
std::vector<Tap> Taps(int source, int output) {
  std::vector<Tap> taps(static_cast<size_t>(std::max(0, output)));
  if (source <= 0 || output <= 0) return taps;
  const int k = std::max(1, (output + source - 1) / source);  // the whole-number blow-up
  const int upscaled = source * k;
  for (int i = 0; i < output; ++i) {
    // Maps the centre of output pixel i into the blown-up row. For source 2 and output 3, k is 2
    // and the row is 4 long: i = 1 gives u = 1.5, between blown-up pixels 1 and 2, so source
    // pixels 0 and 1 mix at weight 128.
    const double u = std::max(0.0, (i + 0.5) * upscaled / output - 0.5);
    const int u0 = std::min(static_cast<int>(u), upscaled - 1);
    const int u1 = std::min(u0 + 1, upscaled - 1);
    Tap& tap = taps[static_cast<size_t>(i)];
    tap.first = u0 / k;
    tap.second = u1 / k;
    // Two blown-up pixels from the same source pixel need no blend, which keeps its interior
    // sharp.
    tap.weight = tap.first == tap.second ? 0 : static_cast<uint32_t>(std::lround((u - u0) * 256));
    if (tap.weight == 0) tap.second = tap.first;
    // A fraction close to 1 rounds to 256, which is the second pixel alone. Afterwards weight 0
    // always means a plain copy of first.
    if (tap.weight == 256) {
      tap.first = tap.second;
      tap.weight = 0;
    }
  }
  return taps;
}

// `a` to `b` by weight/256, per 8-bit channel.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  // Red and blue share one multiplication: each sum is at most 255 * 256, which fits in 16 bits,
  // so blue cannot carry into red.
  const uint32_t rb = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8) & 0xFF00FF;
  const uint32_t g = (((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8) & 0x00FF00;
  return rb | g;
}

// The span [first, last] of output pixels whose taps read a source pixel in [lo, hi).
void Span(const std::vector<Tap>& taps, int lo, int hi, int& first, int& last) {
  // This pair marks an empty span; its length, last - first + 1, is 0.
  first = -1;
  last = -2;
  for (int i = 0; i < static_cast<int>(taps.size()); ++i) {
    const Tap& t = taps[static_cast<size_t>(i)];
    const bool reads = (t.first >= lo && t.first < hi) || (t.weight != 0 && t.second >= lo && t.second < hi);
    if (!reads) continue;
    if (first < 0) first = i;
    last = i;
  }
}

}  // namespace

Rect Letterbox(int output_width, int output_height) {
  Rect r{0, 0, output_width, output_height};
  // Cross-multiplied to compare with 4:3 in integers. 1920 x 1080 is wider, so the box is 1440 x
  // 1080 at x = 240.
  if (output_width * 3 > output_height * 4) {
    r.w = output_height * 4 / 3;
  } else {
    r.h = output_width * 3 / 4;
  }
  r.x = (output_width - r.w) / 2;
  r.y = (output_height - r.h) / 2;
  return r;
}

ScaleMap MakeScaleMap(int source_width, int source_height, int output_width, int output_height) {
  ScaleMap map;
  map.source_width = source_width;
  map.source_height = source_height;
  map.box = Letterbox(output_width, output_height);
  map.columns = Taps(source_width, map.box.w);
  map.rows = Taps(source_height, map.box.h);
  return map;
}

Rect OutputRect(const ScaleMap& map, const Rect& source) {
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  Span(map.columns, source.x, source.x + source.w, x0, x1);
  Span(map.rows, source.y, source.y + source.h, y0, y1);
  // When shrinking, a source pixel may be read by no tap at all, and the result is then an empty
  // rectangle.
  if (x0 < 0 || y0 < 0) return Rect{};
  return Rect{map.box.x + x0, map.box.y + y0, x1 - x0 + 1, y1 - y0 + 1};
}

void Scale(const ScaleMap& map, const uint32_t* source, uint32_t* output, int output_pitch_pixels,
           const Rect& out_rect) {
  if (out_rect.w <= 0 || out_rect.h <= 0) return;
  const auto width = static_cast<size_t>(out_rect.w);
  // Each source row is scaled across once, into one of two row buffers; the
  // output rows then copy one of them or blend the two.
  std::vector<uint32_t> across[2] = {std::vector<uint32_t>(width), std::vector<uint32_t>(width)};
  int held[2] = {-1, -1};
  const auto row_across = [&](int source_row, int keep) -> const uint32_t* {
    for (int k = 0; k < 2; ++k) {
      if (held[k] == source_row) return across[k].data();
    }
    // Overwrites the buffer that does not hold `keep`, so the upper row's pointer stays valid
    // while the lower row is made.
    const int k = held[0] == keep ? 1 : 0;
    const uint32_t* in = source + static_cast<size_t>(source_row) * static_cast<size_t>(map.source_width);
    uint32_t* out = across[k].data();
    const Tap* tap = &map.columns[static_cast<size_t>(out_rect.x - map.box.x)];
    for (size_t x = 0; x < width; ++x, ++tap) {
      out[x] = tap->weight == 0 ? in[tap->first] : Lerp(in[tap->first], in[tap->second], tap->weight);
    }
    held[k] = source_row;
    return out;
  };
  for (int y = out_rect.y; y < out_rect.y + out_rect.h; ++y) {
    const Tap& ty = map.rows[static_cast<size_t>(y - map.box.y)];
    uint32_t* out = output + static_cast<size_t>(y) * static_cast<size_t>(output_pitch_pixels) + out_rect.x;
    const uint32_t* upper = row_across(ty.first, -1);
    if (ty.weight == 0) {
      std::copy_n(upper, width, out);
      continue;
    }
    const uint32_t* lower = row_across(ty.second, ty.first);
    for (size_t x = 0; x < width; ++x) out[x] = Lerp(upper[x], lower[x], ty.weight);
  }
}
