// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The window's own options.
#pragma once
#include <vector>

#include "frontends/common/option_table.h"

struct WindowOptions {
  bool fullscreen = false;
  bool exit_at_end = false;  // the window closes when the magazine ends
};

// --fullscreen, --exit-at-end.
std::vector<OptionLine> WindowOptionLines(WindowOptions& options);
