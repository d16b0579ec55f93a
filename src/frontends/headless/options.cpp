// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/options.h"

#include <cctype>
#include <optional>

#include "frontends/common/shown_text.h"

namespace {

// Turns the headless command-line flags into fields of HeadlessOptions, then checks how they
// combine. The table's handlers hold `common` and `options` by reference, so both must outlive the
// returned lines. The two parsers accept only one exact shape each, and a handler that gets false
// or nothing back fills `error` and refuses the flag. A handler sees just its own value, so rules
// across flags wait for CheckHeadlessOptions, which has to run once all the flags have been
// handled.
std::optional<uint32_t> ParseClock(const std::string& text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  for (size_t i : {0, 1, 3, 4, 6, 7}) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  }
  // Both characters are known to be digits by now: "07:30:05" gives 7, 30 and 5, and so 25200 +
  // 1800 + 5 = 27005 seconds.
  const auto two = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  const int h = two(0), m = two(3), s = two(6);
  // 24:00:00 and a leap second's :60 are refused, so the result is at most 86399.
  if (h > 23 || m > 59 || s > 59) return std::nullopt;
  return static_cast<uint32_t>(h * 3600 + m * 60 + s);
}

// WxH, each side an even number of pixels (what 4:2:0 video needs) from 16 to 8192.
bool ParseSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  // One to four characters a side, so std::stoi below can neither meet an empty string nor
  // overflow. A second 'x' fails the digit check.
  if (x == std::string::npos || x == 0 || x + 1 == text.size() || x > 4 || text.size() - x - 1 > 4) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i != x && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  // Stored before the range check: "640x481" leaves 640 and 481 in the caller's fields although
  // the result is false.
  width = std::stoi(text.substr(0, x));
  height = std::stoi(text.substr(x + 1));
  const auto fits = [](int n) { return n >= 16 && n <= 8192 && n % 2 == 0; };
  return fits(width) && fits(height);
}

}  // namespace

std::vector<OptionLine> HeadlessOptionLines(CommonOptions& common, HeadlessOptions& options) {
  return {
      ValueLine("--headless", "SCRIPT", "run on the virtual clock, driven by SCRIPT ('-': stdin;\nat most 16 MiB)",
                [&common, &options](const std::string& value, std::string&) {
                  common.frontend = CommonOptions::Frontend::kHeadless;
                  options.script_path = value;
                  return true;
                }),
      TextLine("--snapshots", "DIR", "where 'snap' writes (default: the current directory)", options.snapshot_dir),
      TextLine("--audio", "FILE", "headless: write the FM music as a WAV file", options.audio_path),
#if GVH_WITH_RECORDING
      TextLine("--record", "FILE",
               "headless: record the run as a video with its sound;\n"
               ".mkv (FFV1, FLAC), .mp4 (H.264, AAC), .webm (VP9, Opus), .gif",
               options.record.path),
#else
      ValueLine("--record", "FILE", "not in this build: it was built without recording\n(GVH_RECORD=OFF, no FFmpeg)",
                [](const std::string&, std::string& error) {
                  // The flag is known in this build too, but record.path stays empty, so a
                  // --record-size beside it cannot pass CheckHeadlessOptions either.
                  error = "--record: this glimmervoxhaven was built without recording (GVH_RECORD=OFF)";
                  return false;
                }),
#endif
      ValueLine("--record-size", "WxH", "the video's frame size (default 1440x1080)",
                [&options](const std::string& value, std::string& error) {
                  // The width and height have defaults, so only this flag tells
                  // CheckHeadlessOptions that a size was asked for.
                  options.record.size_given = true;
                  if (ParseSize(value, options.record.width, options.record.height)) return true;
                  error = "--record-size wants WIDTHxHEIGHT, even numbers from 16 to 8192, got '" + Shown(value) + "'";
                  return false;
                }),
      ValueLine("--clock", "HH:MM:SS", "headless: the time of day at the start (default 12:00:00)",
                [&options](const std::string& value, std::string& error) {
                  const std::optional<uint32_t> clock = ParseClock(value);
                  // Tests for a missing value, not for zero: 00:00:00 is a valid start and parses
                  // to 0.
                  if (!clock) {
                    error = "--clock wants HH:MM:SS, got '" + Shown(value) + "'";
                    return false;
                  }
                  options.clock_s = *clock;
                  return true;
                }),
  };
}

bool CheckHeadlessOptions(const CommonOptions& common, const HeadlessOptions& options, std::string& error) {
  if (!options.record.path.empty() && common.frontend != CommonOptions::Frontend::kHeadless) {
    error = "--record needs --headless=SCRIPT (a recording runs on the virtual clock)";
    return false;
  }
  if (options.record.size_given && options.record.path.empty()) {
    error = "--record-size needs --record=FILE";
    return false;
  }
  return true;
}
