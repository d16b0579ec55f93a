// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string_view>

#include "frontends/common/pc_keys.h"
#include "frontends/common/shown_text.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace {

// Nine digits at most, so the largest value, 999999999, fits a 32-bit field and std::stol cannot
// go out of range. A sign is no digit and is refused.
std::optional<long> Number(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return std::stol(text);
}

// The name becomes part of a file path. Without slashes or a leading dot it cannot be "..", lead
// to another folder or make a hidden file.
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
    // The loop header has no step of its own: DecodeUtf8At moves `i` past the character it
    // decodes.
    const std::optional<char32_t> c = DecodeUtf8At(text, i);
    if (!c) {
      reason = "type: the text is not UTF-8";
      return false;
    }
    const std::optional<uint8_t> byte = UnicodeToCp437(*c);
    // Byte 0 is refused along with characters that have no byte, so typed text never yields a key
    // for NUL.
    if (!byte || *byte == 0) {
      reason = "type: a character code page 437 does not have";
      return false;
    }
    keys.push_back(KeyForCharacter(*byte));
  }
  return true;
}

// Reads all of `fd`, up to one byte past the limit; errno set when false.
bool ReadAll(int fd, std::string& text) {
  char buffer[65536];
  while (text.size() <= kMaxScriptBytes) {
    // The extra byte tells a script of exactly the limit from a longer one. Once 16777216 bytes
    // are in, one more is asked for; if it arrives the loop ends, and ReadScript refuses the text
    // by its size.
    const size_t want = std::min(sizeof buffer, kMaxScriptBytes + 1 - text.size());
    const ssize_t n = ::read(fd, buffer, want);
    // A signal that interrupts the read is no failure; the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool ReadScript(const std::string& path, std::string& text, std::string& error) {
  const bool standard_input = path == "-";
  const std::string shown = standard_input ? "from standard input" : ShownPath(path);
  const int fd = standard_input ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  int failure = 0;
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    // errno is saved at once, because the close below may change it before the message is made.
    failure = errno;
  } else if (S_ISDIR(info.st_mode)) {
    // Opening a directory for reading succeeds, so it has to be told apart by its type.
    failure = EISDIR;
  } else if (!ReadAll(fd, text)) {
    failure = errno;
  }
  // Standard input was not opened here, so it is left open.
  if (fd >= 0 && !standard_input) ::close(fd);
  if (failure != 0) {
    error = "cannot read the script " + shown + ": " + std::strerror(failure);
    return false;
  }
  if (text.size() > kMaxScriptBytes) {
    error = "the script " + shown + " is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
    return false;
  }
  return true;
}

namespace {

// What a script counts as blank space between and around words.
constexpr char kBlank[] = " \t\f\v\r";

// Adds a command, as one more of the last when it is alike (idle, or run for as long).
void Add(Script& script, const ScriptCommand& command) {
  // Three idle lines in a row become one command with `repeat` 3; "run 50", "run 50", "run 20"
  // become two commands, the first with `repeat` 2. Key and snap commands are not merged.
  if (!script.commands.empty()) {
    ScriptCommand& last = script.commands.back();
    // At UINT32_MAX the count would wrap to 0, so a further alike line starts a new command
    // instead.
    const bool alike = last.kind == command.kind && last.repeat < UINT32_MAX &&
                       (command.kind == ScriptCommand::Kind::kIdle ||
                        (command.kind == ScriptCommand::Kind::kRun && last.first == command.first));
    if (alike) {
      ++last.repeat;
      return;
    }
  }
  script.commands.push_back(command);
}

}  // namespace

// The script is emptied first and then filled line by line, so after a failure it still holds what
// came before the bad line. Callers should use it only when the result is true.
bool ParseScript(const std::string& text, Script& script, ScriptError& error) {
  script = Script{};
  int number = 0;
  for (size_t at = 0; at < text.size();) {
    // A last line without a newline makes find return npos, which min turns into the end of the
    // text; `at` then passes the size and the loop ends.
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view whole(text.data() + at, end - at);
    at = end + 1;
    // Blank lines and comments are counted too, so an error gives the line number an editor shows.
    ++number;
    const size_t first = whole.find_first_not_of(kBlank);
    if (first == std::string_view::npos || whole[first] == '#') continue;
    std::string line(whole);
    // The carriage return of a CRLF ending would otherwise be typed as a key by a type line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line.substr(first));
    std::string verb;
    words >> verb;
    ScriptCommand command;
    const auto fail = [&](const std::string& reason) {
      error = ScriptError{number, reason};
      return false;
    };
    if (verb == "key") {
      command.kind = ScriptCommand::Kind::kKeys;
      // Keys of all commands share one vector, and a command holds only its slice. With 5 keys
      // already stored, "key UP DOWN" gets `first` 5 and `count` 2.
      command.first = static_cast<uint32_t>(script.keys.size());
      std::string name;
      while (words >> name) {
        const auto keys = KeysForName(name);
        if (!keys) return fail("unknown key name '" + Shown(name) + "'");
        script.keys.insert(script.keys.end(), keys->begin(), keys->end());
      }
      command.count = static_cast<uint32_t>(script.keys.size() - command.first);
      if (command.count == 0) return fail("key needs at least one key name");
    } else if (verb == "type") {
      command.kind = ScriptCommand::Kind::kKeys;
      command.first = static_cast<uint32_t>(script.keys.size());
      // Only the one character after the verb is a separator; further blanks are text. "type  a"
      // with two spaces types a space and then "a", and a bare "type" gives no keys and is refused
      // below.
      const size_t start = line.find("type", first) + 4;
      const std::string typed = start < line.size() ? line.substr(start + 1) : "";
      std::string reason;
      if (!TypeKeys(typed, script.keys, reason)) return fail(reason);
      command.count = static_cast<uint32_t>(script.keys.size() - command.first);
      if (command.count == 0) return fail("type needs some text");
    } else if (verb == "idle") {
      command.kind = ScriptCommand::Kind::kIdle;
    } else if (verb == "run") {
      command.kind = ScriptCommand::Kind::kRun;
      std::string ms;
      // With no word left `ms` stays empty, which Number refuses, so a bare "run" gets the message
      // below.
      words >> ms;
      const std::optional<long> n = Number(ms);
      if (!n) return fail("run needs a number of milliseconds");
      command.first = static_cast<uint32_t>(*n);
    } else if (verb == "snap") {
      command.kind = ScriptCommand::Kind::kSnap;
      std::string name;
      words >> name;
      if (!SafeSnapshotName(name)) return fail("snap needs a plain name (letters, digits, '-', '_', '.')");
      command.first = static_cast<uint32_t>(script.names.size());
      script.names.push_back(name);
    } else {
      return fail("unknown command '" + Shown(verb) + "'");
    }
    std::string rest;
    // key has read all its words and type takes the line as it is; the other verbs must have
    // nothing after their arguments.
    if (verb != "key" && verb != "type" && (words >> rest)) return fail("unexpected '" + Shown(rest) + "'");
    Add(script, command);
  }
  // Growing the vectors leaves spare capacity, which is given back once the script is complete.
  script.commands.shrink_to_fit();
  script.keys.shrink_to_fit();
  return true;
}
