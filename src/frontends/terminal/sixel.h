// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Sixel images: a picture as DEC's six-pixel bands, its colours in the
// terminal's colour registers (given with every image: xterm keeps registers
// private to each image by default), runs of one column pattern compressed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Pixels as register numbers, row-major; -1 leaves the terminal's pixel as it is.
struct IndexedImage {
  int width = 0, height = 0;
  std::vector<int16_t> pixels;
};

// The start of an image with 1:1 pixels whose unset pixels stay as they are,
// and the colours of registers 0..n-1 (0xRRGGBB).
std::string SixelStart(int width, int height, const std::vector<uint32_t>& registers);
// The pixel data and the end of the image.
std::string SixelBody(const IndexedImage& image, int register_count);
