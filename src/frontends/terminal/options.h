// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The terminal's own options.
#pragma once
#include <cstdint>
#include <vector>

#include "frontends/common/option_table.h"

struct TerminalOptions {
  // --pictures: how the terminal shows mode 13h; kAuto asks the terminal.
  enum class Pictures : uint8_t { kAuto, kSixel, kKitty, kSextants, kQuadrants, kHalves, kOff };
  Pictures pictures = Pictures::kAuto;
};

// --pictures=MODE.
std::vector<OptionLine> TerminalOptionLines(TerminalOptions& options);
