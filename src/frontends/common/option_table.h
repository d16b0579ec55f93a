// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The program's command line as a table: one line per option, saying its
// name, the kind of value it takes (none, or a value under a name the help
// shows), its help and what it does with the value. Each front-end writes the
// lines of its own options (frontends/*/options.h); the program parses argv
// against all of them and makes --help from the same lines.
#pragma once
#include <functional>
#include <span>
#include <string>

struct OptionLine {
  const char* name;   // "--record-size"
  const char* value;  // the value's name in the help ("WxH"); nullptr: a flag, which takes no value
  // What --help says of it; '\n' starts a line of its own. nullptr: left out of the help.
  const char* help;
  // Takes the value (empty for a flag); false with a one-line reason in `error`.
  std::function<bool(const std::string& value, std::string& error)> take;
  // The help's left column when it is not the name (and value); the help
  // may then be empty.
  const char* shown = nullptr;
};

// A flag: `set` runs when it is given.
OptionLine FlagLine(const char* name, const char* help, std::function<void()> set);
// An option whose value is kept as it is written.
OptionLine TextLine(const char* name, const char* value, const char* help, std::string& target);
// An option whose value `take` reads (and refuses with a reason).
OptionLine ValueLine(const char* name, const char* value, const char* help,
                     std::function<bool(const std::string& value, std::string& error)> take);

// Parses argv against `lines`; arguments not starting with "--" are ignored.
// False on the first usage error, with a one-line reason.
bool ParseOptionLines(std::span<const OptionLine> lines, int argc, const char* const* argv, std::string& error);

// The help of `lines`, one "  --name=VALUE   help" line each (more for a
// help of several lines), in the table's order.
std::string OptionHelp(std::span<const OptionLine> lines);
// One line of help: `left` in a column of its own, then `help` (lines after
// the first, split at '\n', under the first).
std::string HelpLine(const std::string& left, const std::string& help);
