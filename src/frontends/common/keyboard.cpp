// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/keyboard.h"

#include <limits>
#include <optional>

#include "frontends/common/pc_keys.h"
#include "platform/scan_codes.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace {

using pc::KeyCap;
using pc::ScansOf;

// The typing keys by position, as the character the US layout puts on them
// (platform/scan_codes.h has their scan codes).
struct PositionCharacter {
  uint16_t position;
  char character;
};
constexpr PositionCharacter kTypingKeys[] = {
    {hid::k1, '1'},          {hid::k2, '2'},          {hid::k3, '3'},           {hid::k4, '4'},
    {hid::k5, '5'},          {hid::k6, '6'},          {hid::k7, '7'},           {hid::k8, '8'},
    {hid::k9, '9'},          {hid::k0, '0'},          {hid::kMinus, '-'},       {hid::kEquals, '='},
    {hid::kQ, 'q'},          {hid::kW, 'w'},          {hid::kE, 'e'},           {hid::kR, 'r'},
    {hid::kT, 't'},          {hid::kY, 'y'},          {hid::kU, 'u'},           {hid::kI, 'i'},
    {hid::kO, 'o'},          {hid::kP, 'p'},          {hid::kLeftBracket, '['}, {hid::kRightBracket, ']'},
    {hid::kA, 'a'},          {hid::kS, 's'},          {hid::kD, 'd'},           {hid::kF, 'f'},
    {hid::kG, 'g'},          {hid::kH, 'h'},          {hid::kJ, 'j'},           {hid::kK, 'k'},
    {hid::kL, 'l'},          {hid::kSemicolon, ';'},  {hid::kApostrophe, '\''}, {hid::kGrave, '`'},
    {hid::kBackslash, '\\'}, {hid::kNonUsHash, '\\'}, {hid::kZ, 'z'},           {hid::kX, 'x'},
    {hid::kC, 'c'},          {hid::kV, 'v'},          {hid::kB, 'b'},           {hid::kN, 'n'},
    {hid::kM, 'm'},          {hid::kComma, ','},      {hid::kPeriod, '.'},      {hid::kSlash, '/'},
    {hid::kSpace, ' '},
};

// The cursor and paging keys, and the same keys on the numeric keypad without Num Lock.
struct EditingKey {
  uint16_t position;
  uint16_t keypad;
  KeyCap cap;
};
constexpr EditingKey kEditingKeys[] = {
    {hid::kHome, hid::kKeypad7, KeyCap::kHome},     {hid::kUp, hid::kKeypad8, KeyCap::kUp},
    {hid::kPageUp, hid::kKeypad9, KeyCap::kPageUp}, {hid::kLeft, hid::kKeypad4, KeyCap::kLeft},
    {hid::kRight, hid::kKeypad6, KeyCap::kRight},   {hid::kEnd, hid::kKeypad1, KeyCap::kEnd},
    {hid::kDown, hid::kKeypad2, KeyCap::kDown},     {hid::kPageDown, hid::kKeypad3, KeyCap::kPageDown},
    {hid::kInsert, hid::kKeypad0, KeyCap::kInsert}, {hid::kDelete, hid::kKeypadPeriod, KeyCap::kDelete},
};

// The numeric keypad's keys with their characters; the digits share their
// keys' scan codes with the editing keys above.
constexpr struct {
  uint16_t position;
  char character;
  KeyCap cap;
} kKeypad[] = {
    {hid::kKeypad7, '7', KeyCap::kHome},
    {hid::kKeypad8, '8', KeyCap::kUp},
    {hid::kKeypad9, '9', KeyCap::kPageUp},
    {hid::kKeypad4, '4', KeyCap::kLeft},
    {hid::kKeypad5, '5', KeyCap::kKeypad5},
    {hid::kKeypad6, '6', KeyCap::kRight},
    {hid::kKeypad1, '1', KeyCap::kEnd},
    {hid::kKeypad2, '2', KeyCap::kDown},
    {hid::kKeypad3, '3', KeyCap::kPageDown},
    {hid::kKeypad0, '0', KeyCap::kInsert},
    {hid::kKeypadPeriod, '.', KeyCap::kDelete},
    {hid::kKeypadMinus, '-', KeyCap::kKeypadMinus},
    {hid::kKeypadPlus, '+', KeyCap::kKeypadPlus},
    {hid::kKeypadMultiply, '*', KeyCap::kKeypadMultiply},
    {hid::kKeypadDivide, '/', KeyCap::kKeypadDivide},
};

// The character of the typing key at `position`; 0 for none.
char TypingCharacter(uint16_t position) {
  for (const PositionCharacter& k : kTypingKeys) {
    if (k.position == position) return k.character;
  }
  return 0;
}

uint8_t TypingScan(uint16_t position) {
  if (position == hid::kNonUsBackslash) return ScansOf(KeyCap::kNonUsBackslash).plain;
  const char character = TypingCharacter(position);
  return character != 0 ? pc::TypingScan(character) : 0;
}

int KeypadDigit(uint16_t position) {
  if (position == hid::kKeypad0) return 0;
  if (position >= hid::kKeypad1 && position <= hid::kKeypad9) return position - hid::kKeypad1 + 1;
  return -1;
}

bool IsModifier(uint16_t position) {
  return (position >= hid::kLeftCtrl && position <= hid::kRightGui) ||
         position == hid::kCapsLock || position == hid::kNumLock ||
         position == hid::kModeSwitch;
}

// A function key F1..F12 (index 0..11) alone or with Shift, Ctrl or Alt.
pc::Key FunctionKey(int index, const KeyModifiers& m) {
  const pc::ScanForms scans = ScansOf(pc::FunctionKeyCap(index + 1));
  return {0, m.alt ? scans.alt : m.ctrl ? scans.ctrl : m.shift ? scans.shift : scans.plain};
}

// What a key press gives by itself; nothing when its meaning comes as text.
std::optional<std::vector<pc::Key>> KeysOfPress(const KeyPress& press) {
  using Keys = std::vector<pc::Key>;
  const uint16_t position = press.position;
  const KeyModifiers& m = press.modifiers;
  switch (position) {
    case hid::kEscape: return Keys{{static_cast<uint8_t>(m.alt ? 0 : 27), ScansOf(KeyCap::kEscape).plain}};
    case hid::kReturn:
    case hid::kKeypadEnter: return Keys{{static_cast<uint8_t>(m.ctrl ? 10 : 13), ScansOf(KeyCap::kEnter).plain}};
    case hid::kBackspace:
      return Keys{{static_cast<uint8_t>(m.alt ? 0 : m.ctrl ? 127 : 8), ScansOf(KeyCap::kBackspace).plain}};
    case hid::kTab:
      if (m.alt) return Keys{{0, ScansOf(KeyCap::kTab).alt}};
      if (m.ctrl) return Keys{{0, ScansOf(KeyCap::kTab).ctrl}};
      return Keys{{static_cast<uint8_t>(m.shift ? 0 : 9), ScansOf(KeyCap::kTab).plain}};
    case hid::kPause:
    case hid::kScrollLock:  // Ctrl+Scroll Lock is Break on keyboards without the key
      return m.ctrl ? Keys{{3, 0}} : Keys{};
    default: break;
  }
  if (position >= hid::kF1 && position <= hid::kF12) {
    return Keys{FunctionKey(position - hid::kF1, m)};
  }
  const bool keypad_digits = m.num_lock != m.shift;
  for (const EditingKey& k : kEditingKeys) {
    if (k.position == position || (k.keypad == position && !keypad_digits)) {
      const pc::ScanForms scans = ScansOf(k.cap);
      return Keys{{0, m.alt ? scans.alt : m.ctrl ? scans.ctrl : scans.plain}};
    }
  }
  for (const auto& k : kKeypad) {
    if (k.position != position) continue;
    if (position == hid::kKeypad5 && !keypad_digits) return Keys{};
    return Keys{{static_cast<uint8_t>(k.character), ScansOf(k.cap).plain}};
  }
  const uint8_t scan = TypingScan(position);
  if (m.ctrl) {
    if (press.letter >= 'a' && press.letter <= 'z') {
      return Keys{{static_cast<uint8_t>(press.letter - 'a' + 1), scan}};
    }
    // (The non-US # key shares the backslash's scan code, not its control code.)
    for (const pc::CtrlSign& sign : pc::kCtrlSigns) {
      if (sign.sign == TypingCharacter(position) && position != hid::kNonUsHash) return Keys{pc::CtrlSignKey(sign)};
    }
    return Keys{};  // Ctrl with any other key gives nothing
  }
  if (m.alt && scan != 0) {
    if (position == hid::kSpace) return Keys{{32, scan}};
    return Keys{pc::AltTypingKey(scan)};
  }
  return std::nullopt;
}

// The characters of a text; bytes that are not UTF-8 are skipped.
std::u32string CodePoints(std::string_view text) {
  std::u32string out;
  for (size_t pos = 0; pos < text.size();) {
    if (const std::optional<char32_t> c = DecodeUtf8At(text, pos)) {
      out += *c;
    } else {
      ++pos;
    }
  }
  return out;
}

void Hold(KeyboardState& state, uint16_t position, const std::vector<pc::Key>& keys, uint64_t now_us) {
  state.held = position;
  state.held_keys = keys;
  state.next_repeat_us = now_us + kRepeatDelayUs;
}

}  // namespace

KeyAction PressKey(KeyboardState& state, const KeyPress& press, uint64_t now_us) {
  KeyAction action;
  const KeyModifiers& m = press.modifiers;
  const uint16_t position = press.position;
  state.text_wanted = false;
  if (press.repeat) return action;  // the desktop's repeat: the PC makes its own
  if (IsModifier(position)) {
    if (position == hid::kLeftAlt || position == hid::kRightAlt) {
      state.composing = true;
      state.compose_digits = false;
      state.compose_code = 0;
    }
    Hold(state, position, {}, now_us);  // a modifier takes over the repeat, giving nothing
    return action;
  }
  const int digit = KeypadDigit(position);
  if (m.alt && digit >= 0) {
    state.composing = true;
    state.compose_digits = true;
    state.compose_code = (state.compose_code * 10 + digit) % 256;
    Hold(state, position, {}, now_us);
    return action;
  }
  state.compose_digits = false;  // any other key starts the code afresh
  state.compose_code = 0;
  const bool enter = position == hid::kReturn || position == hid::kKeypadEnter;
  if ((position == hid::kF11 && !m.shift && !m.ctrl && !m.alt) || (enter && m.alt)) {
    action.toggle_fullscreen = true;
    Hold(state, position, {}, now_us);
    return action;
  }
  if (const auto keys = KeysOfPress(press)) {
    action.keys = *keys;
  } else {
    state.text_wanted = true;
    state.text_scan = TypingScan(position);
  }
  Hold(state, position, action.keys, now_us);
  return action;
}

KeyAction ReleaseKey(KeyboardState& state, uint16_t position) {
  KeyAction action;
  if ((position == hid::kLeftAlt || position == hid::kRightAlt) && state.composing) {
    // A code of 0 would read as an extended key: the BIOS stores nothing for it.
    if (state.compose_digits && state.compose_code != 0) action.keys.push_back({static_cast<uint8_t>(state.compose_code), 0});
    state.composing = false;
    state.compose_digits = false;
    state.compose_code = 0;
  }
  if (position == state.held) state.held = hid::kNone;
  return action;
}

KeyAction TypeText(KeyboardState& state, std::string_view text) {
  KeyAction action;
  if (!state.text_wanted) return action;
  for (const char32_t c : CodePoints(text)) {
    const std::optional<uint8_t> byte = UnicodeToCp437(c);
    if (!byte || *byte < 32) continue;  // code page 437 lacks it, or a control character
    const pc::Key key{*byte, state.text_scan != 0 ? state.text_scan : KeyForCharacter(*byte).scan};
    action.keys.push_back(key);
    if (state.held != hid::kNone) state.held_keys.push_back(key);
  }
  return action;
}

std::vector<pc::Key> DueRepeats(KeyboardState& state, uint64_t now_us) {
  std::vector<pc::Key> keys;
  if (state.held == hid::kNone || state.held_keys.empty()) return keys;
  // After a long sleep the keyboard sends one repeat, not the backlog.
  if (now_us >= state.next_repeat_us) {
    keys = state.held_keys;
    state.next_repeat_us += kRepeatPeriodUs;
    if (state.next_repeat_us <= now_us) state.next_repeat_us = now_us + kRepeatPeriodUs;
  }
  return keys;
}

uint64_t NextRepeatUs(const KeyboardState& state) {
  if (state.held == hid::kNone || state.held_keys.empty()) {
    return std::numeric_limits<uint64_t>::max();
  }
  return state.next_repeat_us;
}

void ReleaseKeys(KeyboardState& state) {
  state.composing = false;
  state.compose_digits = false;
  state.compose_code = 0;
  state.held = hid::kNone;
  state.held_keys.clear();
}
