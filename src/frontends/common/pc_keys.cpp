// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/pc_keys.h"

namespace {

struct NamedKey {
  const char* name;
  pc::Key key;
};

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

// A decimal number of at most nine digits, as the scripts write numbers.
std::optional<long> Number(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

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
    for (const char* p = row; p[0] != '\0'; p += 3) {
      if (p[0] == static_cast<char>(character) || p[1] == static_cast<char>(character)) {
        return {character, static_cast<uint8_t>(p[2])};
      }
    }
  }
  return {character, 0};  // typed with Alt and the numeric keypad
}

std::optional<std::vector<pc::Key>> KeysForName(const std::string& name) {
  for (const NamedKey& named : kNamedKeys) {
    if (name == named.name) return std::vector<pc::Key>{named.key};
  }
  const bool is_char = name.rfind("CHAR:", 0) == 0;
  const bool is_scan = name.rfind("SCAN:", 0) == 0;
  if (!is_char && !is_scan) return std::nullopt;
  const std::optional<long> n = Number(name.substr(5));
  if (!n) return std::nullopt;
  if (is_char && *n >= 1 && *n <= 255) return std::vector<pc::Key>{KeyForCharacter(static_cast<uint8_t>(*n))};
  if (is_scan && *n >= 0 && *n <= 255) return std::vector<pc::Key>{{0, static_cast<uint8_t>(*n)}};
  return std::nullopt;
}

