// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/option_table.h"

#include <utility>

#include "frontends/common/shown_text.h"

namespace {

// Where the help's text starts: "  " and a 24-character column before it.
constexpr size_t kHelpIndent = 2;
constexpr size_t kLeftColumnWidth = 24;

// Gives a pointer into the caller's table, or nullptr when no name matches exactly. Of two lines
// with the same name, the first is used.
const OptionLine* LineNamed(std::span<const OptionLine> lines, const std::string& name) {
  for (const OptionLine& line : lines) {
    if (name == line.name) return &line;
  }
  return nullptr;
}

}  // namespace

OptionLine FlagLine(const char* name, const char* help, std::function<void()> set) {
  // The closure owns `set`, so the line may outlive this call. It ignores its value, since
  // ParseOptionLines refuses "--flag=..." before calling it.
  return {name, nullptr, help, [set = std::move(set)](const std::string&, std::string&) {
            set();
            return true;
          }};
}

OptionLine TextLine(const char* name, const char* value, const char* help, std::string& target) {
  // Holds a reference, so `target` must live as long as the line can still be used.
  return {name, value, help, [&target](const std::string& text, std::string&) {
            target = text;
            return true;
          }};
}

OptionLine ValueLine(const char* name, const char* value, const char* help,
                     std::function<bool(const std::string& value, std::string& error)> take) {
  return {name, value, help, std::move(take)};
}

bool ParseOptionLines(std::span<const OptionLine> lines, int argc, const char* const* argv, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) continue;  // the magazine ignores its command line
    const size_t eq = arg.find('=');
    // Splits at the first '=' only: "--trace=a=b" gives the name "--trace" and the value "a=b".
    // Without an '=', eq is npos and substr keeps the whole argument.
    const std::string name = arg.substr(0, eq);
    const bool has_value = eq != std::string::npos;
    const std::string value = has_value ? arg.substr(eq + 1) : "";
    const OptionLine* line = LineNamed(lines, name);
    if (line == nullptr) {
      error = "unknown option '" + Shown(arg) + "'";
      return false;
    }
    if (line->value == nullptr && has_value) {
      error = "option '" + Shown(name) + "' takes no value";
      return false;
    }
    // "--trace" and "--trace=" both arrive here with an empty value, so the `take` of an option
    // with a value is never called with an empty one.
    if (line->value != nullptr && value.empty()) {
      error = "option '" + Shown(name) + "' needs a value (" + Shown(name) + "=...)";
      return false;
    }
    // Values are taken as they are met: the options before a failing one have already been
    // applied, and a TextLine option given twice keeps its last value.
    if (!line->take(value, error)) return false;
  }
  return true;
}

std::string HelpLine(const std::string& left, const std::string& help) {
  std::string out = std::string(kHelpIndent, ' ') + left;
  if (help.empty()) return out + "\n";
  // 2 + 24 + 1 = 27 spaces, the column where the first line's help starts when `left` fits its
  // column.
  const std::string indent(kHelpIndent + kLeftColumnWidth + 1, ' ');
  // "--mute" has 6 characters and gets 18 spaces. A longer `left` is kept whole and pushes its
  // help to the right; the test also keeps the unsigned subtraction from wrapping.
  if (left.size() < kLeftColumnWidth) out += std::string(kLeftColumnWidth - left.size(), ' ');
  out += ' ';
  for (const char c : help) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out + "\n";
}

std::string OptionHelp(std::span<const OptionLine> lines) {
  std::string out;
  for (const OptionLine& line : lines) {
    if (line.help == nullptr) continue;
    std::string left = line.shown != nullptr ? line.shown : line.name;
    if (line.shown == nullptr && line.value != nullptr) left += std::string("=") + line.value;
    out += HelpLine(left, line.help);
  }
  return out;
}
