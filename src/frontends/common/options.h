// The host program's own options (the magazine itself takes none).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "frontends/common/language.h"
#include "platform/fm_chip.h"

struct Options {
  enum class Frontend : uint8_t { kDefault, kWindow, kTerminal, kHeadless };
  Frontend frontend = Frontend::kDefault;
  // --pictures: how the terminal shows mode 13h; kAuto asks the terminal.
  enum class Pictures : uint8_t { kAuto, kSixel, kKitty, kSextants, kQuadrants, kHalves, kOff };
  Pictures pictures = Pictures::kAuto;
  bool fullscreen = false;
  bool mute = false;
  bool exit_at_end = false;     // the window closes when the magazine ends
  pc::FmCore opl = pc::FmCore::kNuked;
  std::string script_path;      // --headless; "-" is standard input
  std::string snapshot_dir = ".";
  std::string trace_path;
  std::string audio_path;
  std::string record_path;       // --record: a video of the headless run
  int record_width = 1440;       // --record-size
  int record_height = 1080;
  uint32_t clock_s = 12 * 3600;  // --clock, seconds since midnight
  std::string export_dir;
  std::string export_text_dir;  // --export-text
  Language language = Language::kFrench;  // --lang
  bool help = false;
  bool version = false;
};

// Parses argv; arguments not starting with "--" are ignored. On a usage error
// returns nothing and sets `error` to a one-line reason.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error);
const char* UsageText();
