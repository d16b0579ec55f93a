// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The probe's reading of a terminal's answers, on any bytes: what it takes
// from them gives a look with a plausible cell size or none, and what it
// leaves for the keyboard is no longer than what came; the layouts of that
// look stay bounded.
#include <string>
#include <string_view>

#include "frontends/terminal/capabilities.h"
#include "frontends/terminal/mosaic.h"
#include "frontends/terminal/picture.h"
#include "frontends/terminal/probe.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ProbeAnswers answers;
  std::string rest;
  ParseProbeAnswers(bytes, answers, rest);
  FUZZ_CHECK(rest.size() <= bytes.size());
  TermEnvironment environment;
  environment.term = "xterm-256color";
  environment.codeset = "UTF-8";
  for (const auto pictures :
       {TerminalOptions::Pictures::kAuto, TerminalOptions::Pictures::kSixel, TerminalOptions::Pictures::kKitty}) {
    const TermLook look = ChooseLook(environment, answers, pictures);
    FUZZ_CHECK((look.cell_width_px == 0 && look.cell_height_px == 0) ||
               PlausibleCell(look.cell_width_px, look.cell_height_px));
    FUZZ_CHECK(look.colour_registers > 0);
    const PictureLayout layout = FitPicture(80, 25, look);
    FUZZ_CHECK(layout.width <= kMaxPictureSidePx && layout.end_column <= 80 && layout.end_row <= 25);
    const MosaicBox box = FitMosaic(80, 25, look);
    FUZZ_CHECK(box.left + box.columns <= 80);
  }
  return 0;
}
