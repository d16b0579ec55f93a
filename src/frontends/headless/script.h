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

// One command, or a run of alike lines in a row (idle, run N) as one with a
// count: a script's commands take a few bytes each, whatever its length.
struct ScriptCommand {
  enum class Kind : uint8_t { kKeys, kIdle, kRun, kSnap };
  Kind kind = Kind::kIdle;
  uint32_t repeat = 1;  // carried out this many times
  // kKeys: its first key in Script::keys; kSnap: its name in Script::names;
  // kRun: the milliseconds (at most 9 digits).
  uint32_t first = 0;
  uint32_t count = 0;  // kKeys: how many keys
  uint32_t RunMs() const { return first; }
};
static_assert(sizeof(ScriptCommand) == 16);

struct Script {
  std::vector<ScriptCommand> commands;
  std::vector<pc::Key> keys;       // every key and type line's keys, in order
  std::vector<std::string> names;  // every snap's name, in order

  std::vector<pc::Key> KeysOf(const ScriptCommand& command) const {
    return {keys.begin() + command.first, keys.begin() + command.first + command.count};
  }
  const std::string& NameOf(const ScriptCommand& command) const { return names[command.first]; }
  // How many lines' commands there are, the repeated ones counted each time.
  size_t Lines() const {
    size_t n = 0;
    for (const ScriptCommand& command : commands) n += command.repeat;
    return n;
  }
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

// Parses a whole script; the first malformed line is an error. Blank lines
// (spaces, tabs, form feeds, vertical tabs, carriage returns) and comments are
// no commands.
bool ParseScript(const std::string& text, Script& script, ScriptError& error);
