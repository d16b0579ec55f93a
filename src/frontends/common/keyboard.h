// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Key presses as the (character, scan code) pairs that a PC keyboard's BIOS
// puts into its buffer, for every front-end that has a desktop keyboard: keys
// named by position (USB HID usages, the numbering SDL's scancodes and the
// browsers' KeyboardEvent codes both come from), text typed on the desktop's
// layout as code page 437 (so Shift, Caps Lock and dead keys apply), Alt +
// numeric-keypad digits composing a code on Alt's release, and the PC's own
// typematic repeat (500 ms, then 10.9 a second), not the desktop's. The state
// is the caller's.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/pc.h"

// Key positions, USB HID keyboard usages (page 7).
namespace hid {
constexpr uint16_t kNone = 0;
constexpr uint16_t kA = 4, kB = 5, kC = 6, kD = 7, kE = 8, kF = 9, kG = 10, kH = 11, kI = 12, kJ = 13,
                   kK = 14, kL = 15, kM = 16, kN = 17, kO = 18, kP = 19, kQ = 20, kR = 21, kS = 22,
                   kT = 23, kU = 24, kV = 25, kW = 26, kX = 27, kY = 28, kZ = 29;
constexpr uint16_t k1 = 30, k2 = 31, k3 = 32, k4 = 33, k5 = 34, k6 = 35, k7 = 36, k8 = 37, k9 = 38,
                   k0 = 39;
constexpr uint16_t kReturn = 40, kEscape = 41, kBackspace = 42, kTab = 43, kSpace = 44, kMinus = 45,
                   kEquals = 46, kLeftBracket = 47, kRightBracket = 48, kBackslash = 49,
                   kNonUsHash = 50, kSemicolon = 51, kApostrophe = 52, kGrave = 53, kComma = 54,
                   kPeriod = 55, kSlash = 56, kCapsLock = 57;
constexpr uint16_t kF1 = 58, kF11 = 68, kF12 = 69;  // F1..F12 are 58..69
constexpr uint16_t kScrollLock = 71, kPause = 72, kInsert = 73, kHome = 74, kPageUp = 75,
                   kDelete = 76, kEnd = 77, kPageDown = 78, kRight = 79, kLeft = 80, kDown = 81,
                   kUp = 82, kNumLock = 83;
constexpr uint16_t kKeypadDivide = 84, kKeypadMultiply = 85, kKeypadMinus = 86, kKeypadPlus = 87,
                   kKeypadEnter = 88, kKeypad1 = 89, kKeypad2 = 90, kKeypad3 = 91, kKeypad4 = 92,
                   kKeypad5 = 93, kKeypad6 = 94, kKeypad7 = 95, kKeypad8 = 96, kKeypad9 = 97,
                   kKeypad0 = 98, kKeypadPeriod = 99, kNonUsBackslash = 100;
constexpr uint16_t kLeftCtrl = 224, kLeftShift = 225, kLeftAlt = 226, kLeftGui = 227,
                   kRightCtrl = 228, kRightShift = 229, kRightAlt = 230, kRightGui = 231;
// A third-level shift key that has no usage of its own (SDL's MODE, AltGraph).
constexpr uint16_t kModeSwitch = 257;
}  // namespace hid

struct KeyModifiers {
  bool shift = false, ctrl = false, alt = false, num_lock = false;
  bool alt_gr = false;  // a third-level shift (AltGr): its text is the key's meaning
};

struct KeyPress {
  uint16_t position = hid::kNone;
  char letter = 0;  // 'a'..'z' when the layout puts a letter on the key (for Ctrl + letter)
  KeyModifiers modifiers;
  bool repeat = false;  // the desktop's own repeat
};

struct KeyboardState {
  // Alt + keypad digits: the code so far, modulo 256, as the BIOS keeps it.
  bool composing = false;
  bool compose_digits = false;
  int compose_code = 0;
  // Whether the text that follows the last key press is the key's own, and the
  // scan code it gets (0: none known, the US keyboard's is used).
  bool text_wanted = true;
  uint8_t text_scan = 0;
  // The typematic key: the last one pressed, while it is down.
  uint16_t held = hid::kNone;
  std::vector<pc::Key> held_keys;
  uint64_t next_repeat_us = 0;
};

struct KeyAction {
  std::vector<pc::Key> keys;       // for the BIOS buffer, in order
  bool toggle_fullscreen = false;  // F11 or Alt+Enter
};

constexpr uint64_t kRepeatDelayUs = 500000;
constexpr uint64_t kRepeatPeriodUs = 91743;  // 10.9 a second

KeyAction PressKey(KeyboardState& state, const KeyPress& press, uint64_t now_us);
KeyAction ReleaseKey(KeyboardState& state, uint16_t position);
// Text the desktop typed (UTF-8) after a key press whose meaning is its text.
KeyAction TypeText(KeyboardState& state, std::string_view text);
// The repeats of the held key that have fallen due by `now_us`.
std::vector<pc::Key> DueRepeats(KeyboardState& state, uint64_t now_us);
// When the next repeat falls; UINT64_MAX when no key repeats.
uint64_t NextRepeatUs(const KeyboardState& state);
// The keyboard was lost (focus gone): nothing is held or being composed any more.
void ReleaseKeys(KeyboardState& state);
