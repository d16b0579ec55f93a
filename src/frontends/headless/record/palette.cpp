// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/record/palette.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Turns a picture into palette indices: count the colours, keep the 256 commonest, send each one
// left over to the nearest kept, then look every pixel up in the finished map. Nearness is the
// squared distance over red, green and blue, which orders colours as the true distance would
// without a root; its largest value, 3 x 255 x 255 = 195075, fits an int. The nearest search runs
// once for a distinct colour, not for a pixel.
int Distance(uint32_t a, uint32_t b) {
  const int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
  const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

}  // namespace

void PalettePicture(const uint32_t* pixels, int width, int height, uint8_t* indices, int indices_pitch,
                    uint32_t* palette) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::unordered_map<uint32_t, uint32_t> uses;
  for (size_t i = 0; i < count; ++i) ++uses[pixels[i] & 0xFFFFFF];
  std::vector<std::pair<uint32_t, uint32_t>> colours(uses.begin(), uses.end());  // colour, uses
  // The commonest first; equal counts by colour, so that the same picture
  // always gets the same palette (and the encoder can keep it).
  std::sort(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  const size_t kept = std::min<size_t>(256, colours.size());
  // Once the cut is made, order by colour value: counts may then shift between pictures without
  // moving an index, as long as the same colours are kept.
  std::sort(colours.begin(), colours.begin() + static_cast<std::ptrdiff_t>(kept));
  std::unordered_map<uint32_t, uint8_t> index;
  for (size_t i = 0; i < 256; ++i) {
    palette[i] = 0xFF000000u | (i < kept ? colours[i].first : 0);
    if (i < kept) index[colours[i].first] = static_cast<uint8_t>(i);
  }
  for (size_t i = kept; i < colours.size(); ++i) {
    int best = std::numeric_limits<int>::max();
    uint8_t nearest = 0;
    for (size_t k = 0; k < kept; ++k) {
      const int d = Distance(colours[i].first, colours[k].first);
      // On a tie the lower index stays.
      if (d < best) {
        best = d;
        nearest = static_cast<uint8_t>(k);
      }
    }
    index[colours[i].first] = nearest;
  }
  for (int y = 0; y < height; ++y) {
    const uint32_t* in = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    uint8_t* out = indices + static_cast<size_t>(y) * static_cast<size_t>(indices_pitch);
    // The same mask as in the count, so each lookup finds an entry.
    for (int x = 0; x < width; ++x) out[x] = index[in[x] & 0xFFFFFF];
  }
}
