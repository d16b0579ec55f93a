// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The headless script parser on any text: it parses or names a line and a
// reason, and what it parses holds together (every key and name a command
// points at exists, no command is empty).
#include <string>

#include "frontends/headless/script.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Script script;
  ScriptError error;
  if (!ParseScript(text, script, error)) {
    FUZZ_CHECK(error.line >= 1);
    FUZZ_CHECK(!error.reason.empty());
    return 0;
  }
  size_t lines = 0;
  for (const ScriptCommand& command : script.commands) {
    FUZZ_CHECK(command.repeat >= 1);
    lines += command.repeat;
    switch (command.kind) {
      case ScriptCommand::Kind::kKeys:
        FUZZ_CHECK(command.count >= 1);
        FUZZ_CHECK(size_t{command.first} + command.count <= script.keys.size());
        break;
      case ScriptCommand::Kind::kSnap:
        FUZZ_CHECK(command.first < script.names.size());
        FUZZ_CHECK(!script.NameOf(command).empty());
        FUZZ_CHECK(script.NameOf(command).find('/') == std::string::npos);
        break;
      case ScriptCommand::Kind::kRun:
        FUZZ_CHECK(command.RunMs() <= 999999999u);
        break;
      case ScriptCommand::Kind::kIdle:
        break;
    }
  }
  FUZZ_CHECK(lines == script.Lines());
  FUZZ_CHECK(lines <= size);  // a command takes a line of at least a few bytes
  return 0;
}
