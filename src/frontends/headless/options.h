// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The headless front-end's own options, its recorder's among them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/common/option_table.h"
#include "frontends/common/options.h"

// --record: a video of the headless run.
struct RecordOptions {
  std::string path;
  int width = 1440;  // --record-size
  int height = 1080;
  bool size_given = false;
};

struct HeadlessOptions {
  std::string script_path;  // --headless; "-" is standard input
  std::string snapshot_dir = ".";
  std::string audio_path;
  uint32_t clock_s = 12 * 3600;  // --clock, seconds since midnight
  RecordOptions record;
};

// --headless=SCRIPT (which also picks the headless front-end in `common`),
// --snapshots, --audio, --record, --record-size, --clock.
std::vector<OptionLine> HeadlessOptionLines(CommonOptions& common, HeadlessOptions& options);
// What the lines cannot tell one at a time: a recording needs a headless run,
// a size needs a recording. False with a reason.
bool CheckHeadlessOptions(const CommonOptions& common, const HeadlessOptions& options, std::string& error);
