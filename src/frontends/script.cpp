/*
 * Turns the text of a script into a list of commands, and key names or characters into PC keys,
 * each a character with a scan code. ParseScript takes a line at a time, splits off the verb and
 * appends one command, or stops at the first bad line with its number and a reason. Words of a key
 * line are resolved by KeysForName, while the text of a type line is decoded and mapped to code
 * page 437 by TypeKeys. Both can end in KeyForCharacter, which finds the scan code. The tables are
 * constant, so calls share no state.
 */
#include "frontends/script.h"

#include <cctype>
#include <sstream>

#include "frontends/cp437.h"

namespace {

// A key's first number is its character and its second the scan code.
struct NamedKey {
  const char* name;
  pc::Key key;
};

// Keys without a character have 0 there and are told apart by scan code: TAB and SHIFTTAB share
// 0x0F, but only TAB carries character 9. Names are matched exactly, capitals included.
constexpr NamedKey kNamedKeys[] = {
    {"ESC", {27, 0x01}},     {"ENTER", {13, 0x1C}},  {"TAB", {9, 0x0F}},    {"BKSP", {8, 0x0E}},
    {"SPACE", {32, 0x39}},   {"UP", {0, 0x48}},      {"DOWN", {0, 0x50}},   {"LEFT", {0, 0x4B}},
    {"RIGHT", {0, 0x4D}},    {"HOME", {0, 0x47}},    {"END", {0, 0x4F}},    {"PGUP", {0, 0x49}},
    {"PGDN", {0, 0x51}},     {"INS", {0, 0x52}},     {"DEL", {0, 0x53}},    {"F1", {0, 0x3B}},
    {"F2", {0, 0x3C}},       {"F3", {0, 0x3D}},      {"F4", {0, 0x3E}},     {"F5", {0, 0x3F}},
    {"F6", {0, 0x40}},       {"F7", {0, 0x41}},      {"F8", {0, 0x42}},     {"F9", {0, 0x43}},
    {"F10", {0, 0x44}},      {"F11", {0, 0x85}},     {"F12", {0, 0x86}},    {"SHIFTTAB", {0, 0x0F}},
    {"CTRLBREAK", {3, 0}},   {"CTRL2", {0, 0x03}},   {"ALT255", {255, 0}},
};

// Scan codes of the US keyboard's printable keys, by the unshifted and shifted character.
constexpr const char* kScanRows[] = {
    "1!\x02" "2@\x03" "3#\x04" "4$\x05" "5%\x06" "6^\x07" "7&\x08" "8*\x09" "9(\x0A" "0)\x0B"
    "-_\x0C" "=+\x0D" "qQ\x10" "wW\x11" "eE\x12" "rR\x13" "tT\x14" "yY\x15" "uU\x16" "iI\x17"
    "oO\x18" "pP\x19" "[{\x1A" "]}\x1B" "aA\x1E" "sS\x1F" "dD\x20" "fF\x21" "gG\x22" "hH\x23"
    "jJ\x24" "kK\x25" "lL\x26" ";:\x27" "'\"\x28" "`~\x29" "\\|\x2B" "zZ\x2C" "xX\x2D" "cC\x2E"
    "vV\x2F" "bB\x30" "nN\x31" "mM\x32" ",<\x33" ".>\x34" "/?\x35"};

// The limit of nine digits keeps std::stol within range even where long has 32 bits. Empty text
// and signs are refused.
std::optional<long> Number(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return std::stol(text);
}

// Refusing slashes and a leading dot keeps a name from being a path, ".." or a hidden file.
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
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte says how many bytes follow: none below 0x80, one from 0xC0, two from 0xE0,
    // three from 0xF0. A byte from 0x80 to 0xBF cannot start a character and gives -1.
    const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    // The second test catches a character cut off by the end of the text, before its missing bytes
    // would be read.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
      reason = "type: the text is not UTF-8";
      return false;
    }
    // The mask keeps the lead byte's payload, and each following byte adds six bits. For C3 A9,
    // 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is 0xE9, the letter é.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
    i += static_cast<size_t>(extra) + 1;
    const std::optional<uint8_t> byte = UnicodeToCp437(c);
    if (!byte || *byte == 0) {
      reason = "type: a character code page 437 does not have";
      return false;
    }
    keys.push_back(KeyForCharacter(*byte));
  }
  return true;
}

}  // namespace

// Enter, Tab, Backspace, Escape and Space are settled first, as the rows below hold only keys that
// print a shifted and an unshifted character.
pc::Key KeyForCharacter(uint8_t character) {
  switch (character) {
    case 27: return {27, 0x01};
    case 13: return {13, 0x1C};
    case 9: return {9, 0x0F};
    case 8: return {8, 0x0E};
    case 32: return {32, 0x39};
    default: break;
  }
  for (const char* row : kScanRows) {
    // A row is a string of triples: plain character, shifted character, scan code. 'Q' matches the
    // second place of "qQ\x10" and so becomes {'Q', 0x10}; 'q' gets the same scan code with its
    // own character.
    for (const char* p = row; p[0] != '\0'; p += 3) {
      if (p[0] == static_cast<char>(character) || p[1] == static_cast<char>(character)) {
        return {character, static_cast<uint8_t>(p[2])};
      }
    }
  }
  return {character, 0};  // typed with Alt and the numeric keypad
}

// Table names come first, then CHAR:n and SCAN:n with a decimal n. CHAR:13 gives the same key as
// ENTER, and SCAN:72 the same as UP. Anything else gives nullopt, which ParseScript reports as an
// unknown key.
std::optional<std::vector<pc::Key>> KeysForName(const std::string& name) {
  for (const NamedKey& named : kNamedKeys) {
    if (name == named.name) return std::vector<pc::Key>{named.key};
  }
  const bool is_char = name.rfind("CHAR:", 0) == 0;
  const bool is_scan = name.rfind("SCAN:", 0) == 0;
  if (!is_char && !is_scan) return std::nullopt;
  // Both prefixes are five characters long, so one substr serves for either.
  const std::optional<long> n = Number(name.substr(5));
  if (!n) return std::nullopt;
  // CHAR starts at 1 and SCAN at 0; the upper bound of 255 makes the casts to a byte lossless.
  if (is_char && *n >= 1 && *n <= 255) return std::vector<pc::Key>{KeyForCharacter(static_cast<uint8_t>(*n))};
  if (is_scan && *n >= 0 && *n <= 255) return std::vector<pc::Key>{{0, static_cast<uint8_t>(*n)}};
  return std::nullopt;
}

// Commands are appended to what the vector already holds, and those before a bad line stay in it
// when the result is false.
bool ParseScript(const std::string& text, std::vector<ScriptCommand>& commands, ScriptError& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // getline removes only the newline; the carriage return of a CRLF file would otherwise become
    // part of typed text.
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
      // The text starts one character after the verb, so further spaces are typed as they stand.
      // It is cut from the line itself because reading words would lose the spacing.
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
    // A leftover word is an error for idle, run and snap; key has used up its words and type owns
    // the rest of its line.
    if (verb != "key" && verb != "type" && (words >> rest)) return fail("unexpected '" + rest + "'");
    commands.push_back(std::move(command));
  }
  return true;
}
