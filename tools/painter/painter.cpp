// Paints the intro picture, checks it and writes it as a C++ source and a PNG preview;
// or, with --check, checks a stored picture. Refuses (exit status 1) a picture whose
// size or palette breaks what the magazine relies on.
//
//   painter --cpp=FILE [--png=FILE]
//   painter --check=FILE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/png_file.h"
#include "painter/picture_check.h"
#include "painter/scene.h"

namespace {

std::string CppSource(std::span<const uint8_t> bytes) {
  std::ostringstream out;
  out << "// Made by the painter in tools/painter; change the painter, not this file.\n"
         "#include \"content/picture.h\"\n\n"
         "const uint8_t IntroPicture[kPictureBytes] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 20 == 0 ? "\n    " : " ") << static_cast<int>(bytes[i]) << ",";
  }
  out << "\n};\n";
  return out.str();
}

// Each pixel doubled across and down (640 x 400), as the snapshots show mode 13h.
std::vector<uint8_t> Preview(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> rgb(640 * 400 * 3);
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      const uint8_t index = bytes[768 + static_cast<size_t>((y / 2) * 320 + x / 2)];
      for (size_t k = 0; k < 3; ++k) {
        rgb[static_cast<size_t>(y * 640 + x) * 3 + k] =
            static_cast<uint8_t>(bytes[index * 3u + k] * 255 / 63);
      }
    }
  }
  return rgb;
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
  if (!png_path.empty() && !WritePngRgb(png_path, 640, 400, Preview(picture))) {
    std::fprintf(stderr, "painter: cannot write %s\n", png_path.c_str());
    return 1;
  }
  std::printf("painter: %d colours used\n", ColoursUsed(picture));
  return 0;
}
