#include "content/export.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "content/articles.h"
#include "content/intro_module.h"
#include "content/intro_words.h"
#include "content/picture.h"
#include "content/screens.h"

namespace {

struct ExportItem {
  const char* file_name;
  std::span<const uint8_t> bytes;
};

// Every built-in item, in its stored format.
const ExportItem kItems[] = {
    {"intro-words.bin", IntroWords},
    {"intro-picture.bin", IntroPicture},
    {"intro-module.hsc", {IntroModule, kIntroModuleBytes}},  // without its filler byte
    {"title-screen.bin", TitleScreen},
    {"article-frame-screen.bin", ArticleFrameScreen},
    {"closing-screen.bin", ClosingScreen},
    {"article-group-a.bin", ArticleGroupA},
    {"article-group-b.bin", ArticleGroupB},
};

}  // namespace

bool ExportContent(const std::string& dir, std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(dir, code);
  if (code) {
    error = "cannot make the folder " + dir + ": " + code.message();
    return false;
  }
  for (const ExportItem& item : kItems) {
    const std::string path = dir + "/" + item.file_name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(item.bytes.data()),
              static_cast<std::streamsize>(item.bytes.size()));
    out.close();
    if (!out) {
      error = "cannot write " + path;
      return false;
    }
  }
  return true;
}
