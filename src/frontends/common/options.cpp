// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/options.h"

#include "frontends/common/shown_text.h"

// Builds table lines that write the parsed values into the caller's CommonOptions. They hold
// references to it, so it must outlive them; a field whose option is not given keeps its default.
std::vector<OptionLine> SoundOptionLines(CommonOptions& options) {
  return {
      FlagLine("--mute", "start with the sound muted", [&options] { options.mute = true; }),
      ValueLine("--opl", "nuked|woody", "the FM chip's emulator: Nuked OPL3 (default) or the lighter Woody",
                [&options](const std::string& value, std::string& error) {
                  if (value != "nuked" && value != "woody") {
                    error = "--opl wants nuked or woody, got '" + Shown(value) + "'";
                    return false;
                  }
                  // Only the two accepted words get this far, so whatever is not "woody" is
                  // "nuked". A refused value leaves options.opl as it was.
                  options.opl = value == "woody" ? pc::FmCore::kWoody : pc::FmCore::kNuked;
                  return true;
                }),
  };
}

std::vector<OptionLine> TraceOptionLines(CommonOptions& options) {
  return {TextLine("--trace", "FILE", "write the event trace", options.trace_path)};
}
