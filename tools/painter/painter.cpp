// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Paints the intro picture, checks it and writes it as a C++ source and a PNG preview;
// or, with --check, checks a stored picture. Refuses (exit status 1) a picture whose
// size or palette breaks what the magazine relies on.
//
//   painter --cpp=FILE [--png=FILE]
//   painter --check=FILE
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cpp_bytes.h"
#include "render/png.h"
#include "render/render.h"
#include "painter/picture_check.h"
#include "painter/scene.h"

namespace {

std::string CppSource(std::span<const uint8_t> bytes) {
  std::ostringstream out;
  out << "// Made by the painter in tools/painter; change the painter, not this file.\n"
         "#include \"content/picture.h\"\n\n"
         "const uint8_t IntroPicture[kPictureBytes] = {";
  WriteCppBytes(out, bytes, 20);
  out << "};\n";
  return out.str();
}

int Usage() {
  std::fprintf(stderr, "usage: painter --cpp=FILE [--png=FILE] | painter --check=FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cpp_path, png_path, check_path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--cpp=", 0) == 0) cpp_path = arg.substr(6);
    else if (arg.rfind("--png=", 0) == 0) png_path = arg.substr(6);
    else if (arg.rfind("--check=", 0) == 0) check_path = arg.substr(8);
    else return Usage();
  }
  if (check_path.empty() == cpp_path.empty()) return Usage();

  if (!check_path.empty()) {
    std::ifstream in(check_path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "painter: cannot read %s\n", check_path.c_str());
      return 1;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    if (auto problem = CheckPicture(bytes)) {
      std::fprintf(stderr, "painter: %s: %s\n", check_path.c_str(), problem->c_str());
      return 1;
    }
    return 0;
  }

  const auto picture = PaintScene();
  if (auto problem = CheckPicture(picture)) {
    std::fprintf(stderr, "painter: the painted picture: %s\n", problem->c_str());
    return 1;
  }
  std::ofstream out(cpp_path, std::ios::binary | std::ios::trunc);
  out << CppSource(picture);
  out.close();
  if (!out) {
    std::fprintf(stderr, "painter: cannot write %s\n", cpp_path.c_str());
    return 1;
  }
  if (!png_path.empty()) {
    // Each pixel doubled across and down, 640 x 400, as the snapshots show mode 13h.
    std::array<uint8_t, 768> dac{};
    std::copy(picture.begin(), picture.begin() + 768, dac.begin());
    std::string error;
    if (!WritePng(png_path, RenderGraphics(picture.data() + 768, dac, 2), error)) {
      std::fprintf(stderr, "painter: %s\n", error.c_str());
      return 1;
    }
  }
  std::printf("painter: %d colours used\n", ColoursUsed(picture));
  return 0;
}
