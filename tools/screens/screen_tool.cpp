// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Converts the drawings of the three text screens into the stored format, checks every
// property the magazine relies on, and writes a C++ source with the arrays and, on
// request, PNG previews. Refuses (exit status 1) any screen that breaks a rule.
//
//   screen_tool [--cpp=FILE] [--png-dir=DIR] KIND=DRAWING ...
//   screen_tool --stored KIND=FILE ...     checks stored 4006-byte screens instead
//
// KIND is title, frame or closing.
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cpp_bytes.h"
#include "render/png.h"
#include "render/render.h"
#include "screens/screen_rules.h"
#include "screens/screen_source.h"

namespace {

// Runs the command line in passes over one list of screens: it reads the arguments, loads every
// image, draws the previews, checks each screen, compares the logos and writes the C++ source
// last. A failure ends the run at once, so the source is written only after all screens have
// passed. The KindInfo table ties the word used on the command line to the kind whose rules apply
// and to the names of the array and preview.
struct KindInfo {
  const char* key;
  ScreenKind kind;
  const char* array_name;
  const char* preview_name;
};

constexpr KindInfo kKinds[] = {
    {"title", ScreenKind::kTitle, "TitleScreen", "title-screen.png"},
    {"frame", ScreenKind::kFrame, "ArticleFrameScreen", "article-frame-screen.png"},
    {"closing", ScreenKind::kClosing, "ClosingScreen", "closing-screen.png"},
};

// info points into kKinds, which lasts for the whole run. image stays zeroed until main loads the
// file.
struct Screen {
  const KindInfo* info;
  std::string path;
  ScreenBytes image;
};

// Binary mode keeps the bytes as they are, which the size check on stored screens depends on.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Returns the exit status, so main can report and leave in one statement. Row 0 marks a problem
// with the whole screen, and no position is printed.
int Refuse(const Screen& screen, const Violation& v) {
  if (v.row == 0) {
    std::fprintf(stderr, "screen_tool: %s (%s): %s\n", screen.info->array_name,
                 screen.path.c_str(), v.rule.c_str());
  } else {
    std::fprintf(stderr, "screen_tool: %s (%s) row %d, column %d: %s\n",
                 screen.info->array_name, screen.path.c_str(), v.row, v.column, v.rule.c_str());
  }
  return 1;
}

// The arrays come out in the order of the arguments.
std::string CppSource(const std::vector<Screen>& screens) {
  std::ostringstream out;
  out << "// Made by screen_tool from assets/screens; edit the drawings, not this file.\n"
         "#include \"content/screens.h\"\n";
  for (const Screen& s : screens) {
    out << "\nconst uint8_t " << s.info->array_name << "[kTextScreenBytes] = {";
    WriteCppBytes(out, s.image, 16);
    out << "};\n";
  }
  return out.str();
}

// The DAC as mode 3 loads it: 64 EGA colours, bits 0-2 at 2/3 and bits 3-5 at 1/3.
std::array<uint8_t, 768> TextModeDac() {
  std::array<uint8_t, 768> dac{};
  for (size_t i = 0; i < 64; ++i) {
    // A full channel is 42 + 21 = 63. Colour 20 has bits 2 and 4 set, which gives red 42, green 21
    // and blue 0, a brown. Entries from 64 on stay black.
    const auto level = [i](int high, int low) {
      return static_cast<uint8_t>(((i >> high) & 1) * 42 + ((i >> low) & 1) * 21);
    };
    dac[i * 3] = level(2, 5);
    dac[i * 3 + 1] = level(1, 4);
    dac[i * 3 + 2] = level(0, 3);
  }
  return dac;
}

// Status 2 sets a wrong command line apart from a refused screen or failed file, which give 1.
int Usage() {
  std::fprintf(stderr,
               "usage: screen_tool [--cpp=FILE] [--png-dir=DIR] KIND=DRAWING ...\n"
               "       screen_tool --stored KIND=FILE ...   (KIND: title, frame, closing)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cpp_path, png_dir;
  bool stored = false;
  std::vector<Screen> screens;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Matches only at the start of the argument. "--cpp=" yields an empty string, which later
    // counts as not requested.
    const auto value = [&](const char* name) -> std::optional<std::string> {
      const std::string prefix = std::string(name) + "=";
      if (arg.rfind(prefix, 0) == 0) return arg.substr(prefix.size());
      return std::nullopt;
    };
    if (auto v = value("--cpp")) {
      cpp_path = *v;
    } else if (auto p = value("--png-dir")) {
      png_dir = *p;
    } else if (arg == "--stored") {
      // Files are loaded only after all arguments are read, so the switch covers every screen
      // wherever it stands.
      stored = true;
    } else {
      const KindInfo* found = nullptr;
      for (const KindInfo& k : kKinds) {
        if (arg.rfind(std::string(k.key) + "=", 0) == 0) found = &k;
      }
      // Unknown options end up here as well, since they match no kind.
      if (found == nullptr) return Usage();
      screens.push_back({found, arg.substr(std::string(found->key).size() + 1), {}});
    }
  }
  if (screens.empty()) return Usage();

  for (Screen& s : screens) {
    std::string text, error;
    if (!ReadFile(s.path, text)) {
      std::fprintf(stderr, "screen_tool: cannot read %s\n", s.path.c_str());
      return 1;
    }
    if (stored) {
      // The size must be settled before the copy, which writes as many bytes as the file has.
      if (text.size() != s.image.size()) {
        return Refuse(s, {0, 0, "a stored screen is 4006 bytes, this one " +
                                    std::to_string(text.size())});
      }
      std::copy(text.begin(), text.end(), s.image.begin());
    } else if (!ParseScreenSource(text, s.image, error)) {
      std::fprintf(stderr, "screen_tool: %s (%s) %s\n", s.info->array_name, s.path.c_str(),
                   error.c_str());
      return 1;
    }
  }
  // The previews come first, so that a refused drawing can still be looked at.
  if (!png_dir.empty()) {
    const std::array<uint8_t, 768> dac = TextModeDac();
    for (const Screen& s : screens) {
      const std::string path = png_dir + "/" + s.info->preview_name;
      std::string error;
      // Skips the 6-byte header, so that drawing starts at the first cell.
      const Image image = RenderText(s.image.data() + 6, dac, false, pc::CursorState{}, false);
      if (!WritePng(path, image, error)) {
        std::fprintf(stderr, "screen_tool: %s\n", error.c_str());
        return 1;
      }
    }
  }
  for (const Screen& s : screens) {
    if (auto v = CheckScreen(s.info->kind, s.image)) return Refuse(s, *v);
  }
  // Without a title among the arguments there is nothing to compare with, and the other screens
  // are held to their own rules only.
  for (const Screen& title : screens) {
    if (title.info->kind != ScreenKind::kTitle) continue;
    for (const Screen& s : screens) {
      if (auto v = CheckSameLogo(title.image, s.info->kind, s.image)) return Refuse(s, *v);
    }
  }

  if (!cpp_path.empty()) {
    std::ofstream out(cpp_path, std::ios::binary | std::ios::trunc);
    out << CppSource(screens);
    // Closing flushes the buffer, so the test below catches a failed write as well as a file that
    // did not open.
    out.close();
    if (!out) {
      std::fprintf(stderr, "screen_tool: cannot write %s\n", cpp_path.c_str());
      return 1;
    }
  }
  return 0;
}
