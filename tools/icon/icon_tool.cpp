// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Build tool: the program's icon, cut from the intro picture as a person sees it
// (320 x 200 shown at 4:3): a square of the screen around the sun, with the logo along
// its top and the sun below, averaged down to each icon size. Writes the icons
// as PNG files and the window's icon as a C++ source.
//
//   icon_tool --png-dir=DIR --cpp=FILE SIZE...
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cpp_bytes.h"
#include "content/picture.h"
#include "render/png.h"
#include "render/render.h"

namespace {

constexpr int kWindowIconSize = 64;

// The screen at 4:3 is 4 units by 3; a 3 by 3 square is 240 of the 320 columns.
constexpr int kCropLeft = 20;  // the sun stands left of the middle
constexpr int kCropWidth = 240;
constexpr int kCropHeight = 200;

// The crop averaged into size x size pixels: each output pixel is the mean of
// the source area it covers (with fractional edges), so small icons stay smooth.
Image Icon(const Image& screen, int size) {
  Image icon{size, size, std::vector<uint8_t>(static_cast<size_t>(size * size * 3))};
  const double step_x = static_cast<double>(kCropWidth) / size;
  const double step_y = static_cast<double>(kCropHeight) / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double sum[3] = {0, 0, 0}, weight = 0;
      const double x0 = kCropLeft + x * step_x, x1 = x0 + step_x;
      const double y0 = y * step_y, y1 = y0 + step_y;
      for (int sy = static_cast<int>(y0); sy < y1 && sy < screen.height; ++sy) {
        const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (int sx = static_cast<int>(x0); sx < x1 && sx < screen.width; ++sx) {
          const double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
          const uint8_t* p = &screen.rgb[static_cast<size_t>((sy * screen.width + sx) * 3)];
          for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
          weight += w;
        }
      }
      for (int c = 0; c < 3; ++c) {
        icon.rgb[static_cast<size_t>((y * size + x) * 3 + c)] = static_cast<uint8_t>(sum[c] / weight + 0.5);
      }
    }
  }
  return icon;
}

std::string CppSource(const Image& icon) {
  std::ostringstream out;
  out << "// Made by tools/icon from the intro picture; change the tool, not this file.\n"
         "#include <cstdint>\n\n"
         "extern const int kWindowIconSize = " << icon.width << ";\n"
         "// RGB, row by row.\n"
         "extern const uint8_t kWindowIconRgb[] = {";
  WriteCppBytes(out, icon.rgb, 24);
  out << "};\n";
  return out.str();
}

int Usage() {
  std::fprintf(stderr, "usage: icon_tool --png-dir=DIR --cpp=FILE SIZE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string png_dir, cpp_path;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--png-dir=", 0) == 0) {
      png_dir = arg.substr(10);
    } else if (arg.rfind("--cpp=", 0) == 0) {
      cpp_path = arg.substr(6);
    } else {
      const int size = std::atoi(arg.c_str());
      if (size < 1 || size > 1024) return Usage();
      sizes.push_back(size);
    }
  }
  if (png_dir.empty() || cpp_path.empty() || sizes.empty()) return Usage();

  std::array<uint8_t, 768> dac{};
  std::copy(IntroPicture, IntroPicture + kPicturePaletteBytes, dac.begin());
  const Image screen = RenderGraphics(IntroPicture + kPicturePaletteBytes, dac, 1);
  for (const int size : sizes) {
    const std::string path = png_dir + "/" + std::to_string(size) + ".png";
    std::string error;
    if (!WritePng(path, Icon(screen, size), error)) {
      std::fprintf(stderr, "icon_tool: %s\n", error.c_str());
      return 1;
    }
  }
  std::ofstream out(cpp_path, std::ios::binary | std::ios::trunc);
  out << CppSource(Icon(screen, kWindowIconSize));
  out.close();
  if (!out) {
    std::fprintf(stderr, "icon_tool: cannot write %s\n", cpp_path.c_str());
    return 1;
  }
  return 0;
}
