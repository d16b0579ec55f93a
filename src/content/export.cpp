#include "content/export.h"

#include <cstdint>
#include <fstream>
#include <span>
#include <string>

#include "content/intro_module.h"

namespace {

struct ExportItem {
  const char* file_name;
  std::span<const uint8_t> bytes;
};

// One row per built-in item, as its content module lands.
const ExportItem kItems[] = {
    {nullptr, {}},
    {"intro-module.hsc", {IntroModule, kIntroModuleBytes}},  // without its filler byte
};

}  // namespace

bool ExportContent(const std::string& dir, std::string& error) {
  for (const ExportItem& item : kItems) {
    if (item.file_name == nullptr) continue;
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
