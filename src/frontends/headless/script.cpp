#include "frontends/headless/script.h"

#include <cctype>
#include <sstream>

#include "frontends/common/pc_keys.h"
#include "render/cp437.h"
#include "render/utf8.h"

namespace {

std::optional<long> Number(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return std::stol(text);
}

bool SafeSnapshotName(const std::string& name) {
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
  }
  return true;
}

// UTF-8 text as code page 437 keys; false at a character the page lacks.
bool TypeKeys(const std::string& text, std::vector<pc::Key>& keys, std::string& reason) {
  for (size_t i = 0; i < text.size();) {
    const std::optional<char32_t> c = DecodeUtf8At(text, i);
    if (!c) {
      reason = "type: the text is not UTF-8";
      return false;
    }
    const std::optional<uint8_t> byte = UnicodeToCp437(*c);
    if (!byte || *byte == 0) {
      reason = "type: a character code page 437 does not have";
      return false;
    }
    keys.push_back(KeyForCharacter(*byte));
  }
  return true;
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptCommand>& commands, ScriptError& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream words(line.substr(first));
    std::string verb;
    words >> verb;
    ScriptCommand command;
    command.line = number;
    const auto fail = [&](const std::string& reason) {
      error = ScriptError{number, reason};
      return false;
    };
    if (verb == "key") {
      command.kind = ScriptCommand::Kind::kKeys;
      std::string name;
      while (words >> name) {
        const auto keys = KeysForName(name);
        if (!keys) return fail("unknown key name '" + name + "'");
        command.keys.insert(command.keys.end(), keys->begin(), keys->end());
      }
      if (command.keys.empty()) return fail("key needs at least one key name");
    } else if (verb == "type") {
      command.kind = ScriptCommand::Kind::kKeys;
      const size_t start = line.find("type", first) + 4;
      const std::string typed = start < line.size() ? line.substr(start + 1) : "";
      std::string reason;
      if (!TypeKeys(typed, command.keys, reason)) return fail(reason);
      if (command.keys.empty()) return fail("type needs some text");
    } else if (verb == "idle") {
      command.kind = ScriptCommand::Kind::kIdle;
    } else if (verb == "run") {
      command.kind = ScriptCommand::Kind::kRun;
      std::string ms;
      words >> ms;
      const std::optional<long> n = Number(ms);
      if (!n) return fail("run needs a number of milliseconds");
      command.run_ms = static_cast<uint64_t>(*n);
    } else if (verb == "snap") {
      command.kind = ScriptCommand::Kind::kSnap;
      words >> command.name;
      if (!SafeSnapshotName(command.name)) {
        return fail("snap needs a plain name (letters, digits, '-', '_', '.')");
      }
    } else {
      return fail("unknown command '" + verb + "'");
    }
    std::string rest;
    if (verb != "key" && verb != "type" && (words >> rest)) return fail("unexpected '" + rest + "'");
    commands.push_back(std::move(command));
  }
  return true;
}
