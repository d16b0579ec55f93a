// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/pc_keys.h"

#include "platform/scan_codes.h"

namespace {

using pc::KeyCap;
using pc::ScansOf;

struct NamedKey {
  const char* name;
  pc::Key key;
};

// An extended key: character 0 and the key's scan code alone.
constexpr pc::Key Extended(KeyCap cap) { return {0, ScansOf(cap).plain}; }

constexpr NamedKey kNamedKeys[] = {
    {"ESC", {27, ScansOf(KeyCap::kEscape).plain}},
    {"ENTER", {13, ScansOf(KeyCap::kEnter).plain}},
    {"TAB", {9, ScansOf(KeyCap::kTab).plain}},
    {"BKSP", {8, ScansOf(KeyCap::kBackspace).plain}},
    {"SPACE", {32, ScansOf(KeyCap::kSpace).plain}},
    {"UP", Extended(KeyCap::kUp)},
    {"DOWN", Extended(KeyCap::kDown)},
    {"LEFT", Extended(KeyCap::kLeft)},
    {"RIGHT", Extended(KeyCap::kRight)},
    {"HOME", Extended(KeyCap::kHome)},
    {"END", Extended(KeyCap::kEnd)},
    {"PGUP", Extended(KeyCap::kPageUp)},
    {"PGDN", Extended(KeyCap::kPageDown)},
    {"INS", Extended(KeyCap::kInsert)},
    {"DEL", Extended(KeyCap::kDelete)},
    {"F1", Extended(KeyCap::kF1)},
    {"F2", Extended(KeyCap::kF2)},
    {"F3", Extended(KeyCap::kF3)},
    {"F4", Extended(KeyCap::kF4)},
    {"F5", Extended(KeyCap::kF5)},
    {"F6", Extended(KeyCap::kF6)},
    {"F7", Extended(KeyCap::kF7)},
    {"F8", Extended(KeyCap::kF8)},
    {"F9", Extended(KeyCap::kF9)},
    {"F10", Extended(KeyCap::kF10)},
    {"F11", Extended(KeyCap::kF11)},
    {"F12", Extended(KeyCap::kF12)},
    {"SHIFTTAB", {0, ScansOf(KeyCap::kTab).shift}},
    {"CTRLBREAK", {3, 0}},  // the BIOS's Break: character 3, no scan code
    {"CTRL2", pc::CtrlSignKey(pc::kCtrlSigns[0])},
    {"ALT255", {255, 0}},  // typed with Alt and the numeric keypad
};
static_assert(pc::kCtrlSigns[0].sign == '2');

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
    case 27: return {27, ScansOf(KeyCap::kEscape).plain};
    case 13: return {13, ScansOf(KeyCap::kEnter).plain};
    case 9: return {9, ScansOf(KeyCap::kTab).plain};
    case 8: return {8, ScansOf(KeyCap::kBackspace).plain};
    default: break;
  }
  // Typed with Alt and the numeric keypad when no typing key gives it: scan code 0.
  return {character, character < 0x80 ? pc::TypingScan(static_cast<char>(character)) : uint8_t{0}};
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

