// Headless scripts: one command a line (key, type, idle, run, snap), `#` comments.
#pragma once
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

// Parses a whole script; the first malformed line is an error.
bool ParseScript(const std::string& text, std::vector<ScriptCommand>& commands, ScriptError& error);
