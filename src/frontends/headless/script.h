// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Headless scripts: one command a line (key, type, idle, run, snap), `#` comments.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc.h"

struct ScriptCommand {
  enum class Kind : uint8_t { kKeys, kIdle, kRun, kSnap };
  Kind kind = Kind::kIdle;
  std::vector<pc::Key> keys;  // kKeys: key and type
  uint64_t run_ms = 0;        // kRun
  std::string name;           // kSnap
  int line = 0;
};

struct ScriptError {
  int line = 0;
  std::string reason;
};

// A script larger than this is refused unread (16 MiB: far beyond any real
// script, and a bound on what a run keeps in memory).
constexpr size_t kMaxScriptBytes = size_t{16} << 20;

// Reads the script at `path` ("-": standard input); false with a reason when it
// cannot be read or is too large.
bool ReadScript(const std::string& path, std::string& text, std::string& error);

// Parses a whole script; the first malformed line is an error.
bool ParseScript(const std::string& text, std::vector<ScriptCommand>& commands, ScriptError& error);
