// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/window/options.h"

std::vector<OptionLine> WindowOptionLines(WindowOptions& options) {
  return {
      FlagLine("--fullscreen", "start the window in full screen", [&options] { options.fullscreen = true; }),
      FlagLine("--exit-at-end", "close the window when the magazine ends (else it waits for a key)",
               [&options] { options.exit_at_end = true; }),
  };
}
