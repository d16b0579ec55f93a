// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/options.h"

#include <optional>
#include <string>
#include <utility>

#include "frontends/common/shown_text.h"

namespace {

// Matches the word given to --pictures against a fixed table; the option's callback stores the
// match in the caller's TerminalOptions, or sets an error and leaves the options as they were.
std::optional<TerminalOptions::Pictures> ParsePictures(const std::string& text) {
  using P = TerminalOptions::Pictures;
  // The help text and the error message below spell out these names again, so a new mode goes in
  // all three.
  const std::pair<const char*, P> names[] = {
      {"auto", P::kAuto},           {"sixel", P::kSixel},   {"kitty", P::kKitty}, {"sextants", P::kSextants},
      {"quadrants", P::kQuadrants}, {"halves", P::kHalves}, {"off", P::kOff}};
  for (const auto& [name, value] : names) {
    // Whole words in this exact case only: "Sixel" or an empty value falls through to nullopt.
    if (text == name) return value;
  }
  return std::nullopt;
}

}  // namespace

// The returned line's callback keeps a reference to `options`, which must outlive it.
std::vector<OptionLine> TerminalOptionLines(TerminalOptions& options) {
  return {
      ValueLine("--pictures", "MODE", "terminal: auto, sixel, kitty, sextants, quadrants, halves, off",
                [&options](const std::string& value, std::string& error) {
                  const std::optional<TerminalOptions::Pictures> pictures = ParsePictures(value);
                  if (!pictures) {
                    error = "--pictures wants auto, sixel, kitty, sextants, quadrants, halves or off, got '" +
                            Shown(value) + "'";
                    return false;
                  }
                  options.pictures = *pictures;
                  return true;
                }),
  };
}
