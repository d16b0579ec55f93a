#include "frontends/common/options.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "frontends/common/host_keys.h"
#include "frontends/common/shown_text.h"

namespace {

std::optional<uint32_t> ParseClock(const std::string& text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  for (size_t i : {0, 1, 3, 4, 6, 7}) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  }
  const auto two = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  const int h = two(0), m = two(3), s = two(6);
  if (h > 23 || m > 59 || s > 59) return std::nullopt;
  return static_cast<uint32_t>(h * 3600 + m * 60 + s);
}

// WxH, each side an even number of pixels (what 4:2:0 video needs) from 16 to 8192.
bool ParseSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 == text.size() || x > 4 || text.size() - x - 1 > 4) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i != x && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  width = std::stoi(text.substr(0, x));
  height = std::stoi(text.substr(x + 1));
  const auto fits = [](int n) { return n >= 16 && n <= 8192 && n % 2 == 0; };
  return fits(width) && fits(height);
}

std::optional<Options::Pictures> ParsePictures(const std::string& text) {
  using P = Options::Pictures;
  const std::pair<const char*, P> names[] = {{"auto", P::kAuto},           {"sixel", P::kSixel},
                                             {"kitty", P::kKitty},         {"sextants", P::kSextants},
                                             {"quadrants", P::kQuadrants}, {"halves", P::kHalves},
                                             {"off", P::kOff}};
  for (const auto& [name, value] : names) {
    if (text == name) return value;
  }
  return std::nullopt;
}

}  // namespace

const char* UsageText() {
  static const std::string text =
      "usage: glimmervoxhaven [options]\n"
      "  --window                 show the magazine in a window (default with a display)\n"
      "  --terminal               show it in this terminal (default without a display)\n"
      "  --fullscreen             start the window in full screen\n"
      "  --mute                   start with the sound muted\n"
      "  --exit-at-end            close the window when the magazine ends (else it waits for a key)\n"
      "  --opl=nuked|woody        the FM chip's emulator: Nuked OPL3 (default) or the lighter Woody\n"
      "  --pictures=MODE          terminal: auto, sixel, kitty, sextants, quadrants, halves, off\n"
      "  --headless=SCRIPT        run on the virtual clock, driven by SCRIPT ('-': stdin;\n"
      "                           at most 16 MiB)\n"
      "  --snapshots=DIR          where 'snap' writes (default: the current directory)\n"
      "  --trace=FILE             write the event trace\n"
      "  --audio=FILE             headless: write the FM music as a WAV file\n"
      "  --record=FILE            headless: record the run as a video with its sound;\n"
      "                           .mkv (FFV1, FLAC), .mp4 (H.264, AAC), .webm (VP9, Opus), .gif\n"
      "  --record-size=WxH        the video's frame size (default 1440x1080)\n"
      "  --clock=HH:MM:SS         headless: the time of day at the start (default 12:00:00)\n"
      "  --lang=fr|en|auto        the articles in French (default, as the magazine was made),\n"
      "                           in English, or as LANGUAGE/LC_ALL/LANG say\n"
      "  --export-content=DIR     write every built-in item in its stored format, then exit\n"
      "  --export-text=DIR        write every article of both editions as UTF-8 text, and\n"
      "                           index.html with all of them, then exit\n"
      "  --help, --version\n"
      "keys the magazine never receives (in the window, and in a terminal that sends them):\n"
      "  F11, Alt+Enter           full screen on and off (the window)\n"
      "  Ctrl+Z                   suspend (the terminal; the shell's fg resumes)\n" +
      HostKeysHelp() +
      "exit status: 0 after the closing screen, 1 the window's display went away, 2 usage\n"
      "error, 3 a headless script ended while the magazine waits for a key, 4 an output\n"
      "(trace, audio, recording, snapshot, exported file) could not be written, 203 out of\n"
      "memory, 128+N ended by signal N (130 SIGINT, 143 SIGTERM, 129 SIGHUP)\n";
  return text.c_str();
}

std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error) {
  Options options;
  bool record_size_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) continue;  // the magazine ignores its command line
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    const bool has_value = eq != std::string::npos;
    const std::string value = has_value ? arg.substr(eq + 1) : "";
    const bool flag = name == "--window" || name == "--terminal" || name == "--fullscreen" ||
                      name == "--mute" || name == "--exit-at-end" || name == "--help" || name == "--version";
    const bool valued = name == "--headless" || name == "--snapshots" || name == "--trace" ||
                        name == "--audio" || name == "--clock" || name == "--export-content" ||
                        name == "--record" || name == "--record-size" || name == "--pictures" ||
                        name == "--opl" || name == "--lang" || name == "--export-text";
    if (!flag && !valued) {
      error = "unknown option '" + Shown(arg) + "'";
      return std::nullopt;
    }
    if (flag && has_value) {
      error = "option '" + Shown(name) + "' takes no value";
      return std::nullopt;
    }
    if (valued && value.empty()) {
      error = "option '" + Shown(name) + "' needs a value (" + Shown(name) + "=...)";
      return std::nullopt;
    }
    if (name == "--window") options.frontend = Options::Frontend::kWindow;
    if (name == "--terminal") options.frontend = Options::Frontend::kTerminal;
    if (name == "--fullscreen") options.fullscreen = true;
    if (name == "--mute") options.mute = true;
    if (name == "--exit-at-end") options.exit_at_end = true;
    if (name == "--opl") {
      if (value != "nuked" && value != "woody") {
        error = "--opl wants nuked or woody, got '" + Shown(value) + "'";
        return std::nullopt;
      }
      options.opl = value == "woody" ? pc::FmCore::kWoody : pc::FmCore::kNuked;
    }
    if (name == "--help") options.help = true;
    if (name == "--version") options.version = true;
    if (name == "--headless") {
      options.frontend = Options::Frontend::kHeadless;
      options.script_path = value;
    }
    if (name == "--snapshots") options.snapshot_dir = value;
    if (name == "--trace") options.trace_path = value;
    if (name == "--audio") options.audio_path = value;
    if (name == "--export-content") options.export_dir = value;
    if (name == "--record") options.record_path = value;
    if (name == "--export-text") options.export_text_dir = value;
    if (name == "--lang") {
      const std::optional<Language> language = ParseLanguage(value);
      if (!language) {
        error = "--lang wants fr, en or auto, got '" + Shown(value) + "'";
        return std::nullopt;
      }
      options.language = *language;
    }
    if (name == "--record-size" && !ParseSize(value, options.record_width, options.record_height)) {
      error = "--record-size wants WIDTHxHEIGHT, even numbers from 16 to 8192, got '" + Shown(value) + "'";
      return std::nullopt;
    }
    record_size_given = record_size_given || name == "--record-size";
    if (name == "--pictures") {
      const std::optional<Options::Pictures> pictures = ParsePictures(value);
      if (!pictures) {
        error = "--pictures wants auto, sixel, kitty, sextants, quadrants, halves or off, got '" + Shown(value) + "'";
        return std::nullopt;
      }
      options.pictures = *pictures;
    }
    if (name == "--clock") {
      const std::optional<uint32_t> clock = ParseClock(value);
      if (!clock) {
        error = "--clock wants HH:MM:SS, got '" + Shown(value) + "'";
        return std::nullopt;
      }
      options.clock_s = *clock;
    }
  }
  if (!options.record_path.empty() && options.frontend != Options::Frontend::kHeadless) {
    error = "--record needs --headless=SCRIPT (a recording runs on the virtual clock)";
    return std::nullopt;
  }
  if (record_size_given && options.record_path.empty()) {
    error = "--record-size needs --record=FILE";
    return std::nullopt;
  }
  return options;
}
