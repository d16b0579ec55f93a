// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// How many pixels of a screenshot have each of the given colours, give or take
// 2 in each channel:
//   png_colours SCREENSHOT.png RRGGBB...
// prints "RRGGBB COUNT" a line; status 2 on bad input.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../../tools/png_read.h"

int main(int argc, char** argv) {
  PngPixels shot;
  std::string error;
  if (argc < 3 || !ReadPng(argv[1], shot, error)) {
    std::fprintf(stderr, "usage: png_colours SCREENSHOT.png RRGGBB... %s\n", error.c_str());
    return 2;
  }
  for (int k = 2; k < argc; ++k) {
    const std::string hex = argv[k];
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(hex.c_str(), &end, 16);
    if (hex.size() != 6 || *end != '\0') {
      std::fprintf(stderr, "png_colours: not a colour: %s\n", argv[k]);
      return 2;
    }
    const int want[3] = {static_cast<int>(rgb >> 16 & 255), static_cast<int>(rgb >> 8 & 255), static_cast<int>(rgb & 255)};
    long count = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const uint8_t* p = shot.At(x, y);
        bool near = true;
        for (int c = 0; c < 3; ++c) near = near && std::abs(p[c] - want[c]) <= 2;
        count += near;
      }
    }
    std::printf("%s %ld\n", hex.c_str(), count);
  }
  return 0;
}
