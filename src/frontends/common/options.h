// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The options every front-end reads: which front-end, the sound, the FM chip,
// the trace. Each front-end's own options live with it (frontends/*/options.h);
// the program (src/program_options.h) parses them all from one table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/common/option_table.h"
#include "platform/fm_chip.h"

struct CommonOptions {
  enum class Frontend : uint8_t { kDefault, kWindow, kTerminal, kHeadless };
  Frontend frontend = Frontend::kDefault;
  bool mute = false;
  pc::FmCore opl = pc::FmCore::kNuked;
  std::string trace_path;
};

// --mute, --opl=nuked|woody, --trace=FILE.
std::vector<OptionLine> SoundOptionLines(CommonOptions& options);
std::vector<OptionLine> TraceOptionLines(CommonOptions& options);
