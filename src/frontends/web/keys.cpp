// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/web/keys.h"

#include <string>

#include "text/utf8.h"

namespace {

struct CodeUsage {
  std::string_view code;
  uint16_t usage;
};

// The codes that are not a letter, a digit, a function key or a keypad digit.
constexpr CodeUsage kNamedCodes[] = {
    {"Enter", hid::kReturn},         {"Escape", hid::kEscape},
    {"Backspace", hid::kBackspace},  {"Tab", hid::kTab},
    {"Space", hid::kSpace},          {"Minus", hid::kMinus},
    {"Equal", hid::kEquals},         {"BracketLeft", hid::kLeftBracket},
    {"BracketRight", hid::kRightBracket}, {"Backslash", hid::kBackslash},
    {"IntlHash", hid::kNonUsHash},   {"Semicolon", hid::kSemicolon},
    {"Quote", hid::kApostrophe},     {"Backquote", hid::kGrave},
    {"Comma", hid::kComma},          {"Period", hid::kPeriod},
    {"Slash", hid::kSlash},          {"CapsLock", hid::kCapsLock},
    {"ScrollLock", hid::kScrollLock}, {"Pause", hid::kPause},
    {"Insert", hid::kInsert},        {"Home", hid::kHome},
    {"PageUp", hid::kPageUp},        {"Delete", hid::kDelete},
    {"End", hid::kEnd},              {"PageDown", hid::kPageDown},
    {"ArrowRight", hid::kRight},     {"ArrowLeft", hid::kLeft},
    {"ArrowDown", hid::kDown},       {"ArrowUp", hid::kUp},
    {"NumLock", hid::kNumLock},      {"NumpadDivide", hid::kKeypadDivide},
    {"NumpadMultiply", hid::kKeypadMultiply}, {"NumpadSubtract", hid::kKeypadMinus},
    {"NumpadAdd", hid::kKeypadPlus}, {"NumpadEnter", hid::kKeypadEnter},
    {"NumpadDecimal", hid::kKeypadPeriod}, {"IntlBackslash", hid::kNonUsBackslash},
    {"ControlLeft", hid::kLeftCtrl}, {"ShiftLeft", hid::kLeftShift},
    {"AltLeft", hid::kLeftAlt},      {"MetaLeft", hid::kLeftGui},
    {"ControlRight", hid::kRightCtrl}, {"ShiftRight", hid::kRightShift},
    {"AltRight", hid::kRightAlt},    {"MetaRight", hid::kRightGui},
    {"OSLeft", hid::kLeftGui},       {"OSRight", hid::kRightGui},  // older names of the Meta keys
    {"AltGraph", hid::kModeSwitch},
};

// The number after `prefix` in `code` ("F12" -> 12), or -1.
int NumberAfter(std::string_view code, std::string_view prefix) {
  if (code.size() <= prefix.size() || code.substr(0, prefix.size()) != prefix) return -1;
  int n = 0;
  for (const char c : code.substr(prefix.size())) {
    if (c < '0' || c > '9' || n > 99) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

char LatinLetter(char32_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return 0;
}

bool IsKeypadDigit(uint16_t usage) {
  return (usage >= hid::kKeypad1 && usage <= hid::kKeypad0) || usage == hid::kKeypadPeriod;
}

KeyPress PressOf(const WebKey& key) {
  KeyPress press;
  press.position = UsageOfCode(key.code);
  // Ctrl + a letter goes by the letter the layout puts on the key, else by the key's place.
  press.letter = LatinLetter(key.text);
  if (press.letter == 0 && press.position >= hid::kA && press.position <= hid::kZ) {
    press.letter = static_cast<char>('a' + (press.position - hid::kA));
  }
  KeyModifiers& m = press.modifiers;
  m.shift = key.shift;
  // A keypad key says whether it gives a digit (Num Lock against Shift),
  // whatever the system reports of Num Lock.
  if (IsKeypadDigit(press.position)) {
    const bool digit = (key.text >= '0' && key.text <= '9') || key.text == '.' || key.text == ',';
    m.num_lock = digit != key.shift;
  } else {
    m.num_lock = key.num_lock;
  }
  // A third-level shift: AltGr, or a Mac's Option giving a character of its own
  // (Option+Space is the no-break space). Its text is the key's meaning.
  m.alt_gr = key.alt_graph || (key.alt && !key.ctrl && key.text >= 0x80);
  m.ctrl = key.ctrl && !m.alt_gr;
  m.alt = key.alt && !m.alt_gr;
  press.repeat = key.repeat;
  return press;
}

void Append(KeyAction& to, const KeyAction& from) {
  to.keys.insert(to.keys.end(), from.keys.begin(), from.keys.end());
  to.toggle_fullscreen = to.toggle_fullscreen || from.toggle_fullscreen;
}

}  // namespace

uint16_t UsageOfCode(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<uint16_t>(hid::kA + (code[3] - 'A'));
  }
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
    return code[5] == '0' ? hid::k0 : static_cast<uint16_t>(hid::k1 + (code[5] - '1'));
  }
  if (const int f = NumberAfter(code, "F"); f >= 1 && f <= 12) return static_cast<uint16_t>(hid::kF1 + f - 1);
  if (const int d = NumberAfter(code, "Numpad"); d >= 0 && d <= 9 && code.size() == 7) {
    return d == 0 ? hid::kKeypad0 : static_cast<uint16_t>(hid::kKeypad1 + d - 1);
  }
  for (const CodeUsage& named : kNamedCodes) {
    if (named.code == code) return named.usage;
  }
  return hid::kNone;
}

bool IsBrowserKey(const WebKey& key) {
  if (key.meta) return true;  // the system's and the browser's chords (Cmd on a Mac)
  const uint16_t u = UsageOfCode(key.code);
  const int f = u >= hid::kF1 && u <= hid::kF12 ? u - hid::kF1 + 1 : 0;
  if (f == 5 || f == 6 || f == 12) return true;  // reload, the address bar, developer tools
  if (u == hid::kTab && !key.ctrl && !key.alt) return true;  // focus moves to the page's controls
  if (key.alt && !key.ctrl) {
    return f == 4 || u == hid::kLeft || u == hid::kRight || u == hid::kHome;  // close, back, forward, home
  }
  if (!key.ctrl || key.alt) return false;
  if (key.shift && (u == hid::kI || u == hid::kJ || u == hid::kC || u == hid::kDelete)) return true;
  switch (u) {
    case hid::kW: case hid::kT: case hid::kN: case hid::kL: case hid::kR: case hid::kQ:
    case hid::kD: case hid::kH: case hid::kJ:                // tabs, windows, address, reload, ...
    case hid::kTab: case hid::kPageUp: case hid::kPageDown:  // the next and previous tab
    case hid::kMinus: case hid::kEquals: case hid::k0:       // zoom
    case hid::kKeypadMinus: case hid::kKeypadPlus:
      return true;
    default:
      return u >= hid::k1 && u <= hid::k9;  // tab by number
  }
}

KeyAction WebKeyDown(KeyboardState& state, const WebKey& key, uint64_t now_us) {
  KeyAction action = PressKey(state, PressOf(key), now_us);
  if (key.text != 0) Append(action, TypeText(state, EncodeUtf8(key.text)));
  return action;
}

KeyAction WebKeyUp(KeyboardState& state, const WebKey& key) {
  return ReleaseKey(state, UsageOfCode(key.code));
}
