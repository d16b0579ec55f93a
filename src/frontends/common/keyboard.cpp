#include "frontends/common/keyboard.h"

#include <limits>
#include <optional>

#include "frontends/common/pc_keys.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace {

// Scan codes (set 1, as int 16h reports them) of the typing keys, by position.
struct PositionScan {
  uint16_t position;
  uint8_t scan;
};
constexpr PositionScan kTypingKeys[] = {
    {hid::k1, 0x02},         {hid::k2, 0x03},           {hid::k3, 0x04},
    {hid::k4, 0x05},         {hid::k5, 0x06},           {hid::k6, 0x07},
    {hid::k7, 0x08},         {hid::k8, 0x09},           {hid::k9, 0x0A},
    {hid::k0, 0x0B},         {hid::kMinus, 0x0C},       {hid::kEquals, 0x0D},
    {hid::kQ, 0x10},         {hid::kW, 0x11},           {hid::kE, 0x12},
    {hid::kR, 0x13},         {hid::kT, 0x14},           {hid::kY, 0x15},
    {hid::kU, 0x16},         {hid::kI, 0x17},           {hid::kO, 0x18},
    {hid::kP, 0x19},         {hid::kLeftBracket, 0x1A}, {hid::kRightBracket, 0x1B},
    {hid::kA, 0x1E},         {hid::kS, 0x1F},           {hid::kD, 0x20},
    {hid::kF, 0x21},         {hid::kG, 0x22},           {hid::kH, 0x23},
    {hid::kJ, 0x24},         {hid::kK, 0x25},           {hid::kL, 0x26},
    {hid::kSemicolon, 0x27}, {hid::kApostrophe, 0x28},  {hid::kGrave, 0x29},
    {hid::kBackslash, 0x2B}, {hid::kNonUsHash, 0x2B},   {hid::kZ, 0x2C},
    {hid::kX, 0x2D},         {hid::kC, 0x2E},           {hid::kV, 0x2F},
    {hid::kB, 0x30},         {hid::kN, 0x31},           {hid::kM, 0x32},
    {hid::kComma, 0x33},     {hid::kPeriod, 0x34},      {hid::kSlash, 0x35},
    {hid::kSpace, 0x39},     {hid::kNonUsBackslash, 0x56},
};

// The cursor and paging keys: their scan code alone, with Ctrl and with Alt.
struct EditingKey {
  uint16_t position;
  uint16_t keypad;  // the same key on the numeric keypad without Num Lock
  uint8_t scan, ctrl_scan, alt_scan;
};
constexpr EditingKey kEditingKeys[] = {
    {hid::kHome, hid::kKeypad7, 0x47, 0x77, 0x97},
    {hid::kUp, hid::kKeypad8, 0x48, 0x8D, 0x98},
    {hid::kPageUp, hid::kKeypad9, 0x49, 0x84, 0x99},
    {hid::kLeft, hid::kKeypad4, 0x4B, 0x73, 0x9B},
    {hid::kRight, hid::kKeypad6, 0x4D, 0x74, 0x9D},
    {hid::kEnd, hid::kKeypad1, 0x4F, 0x75, 0x9F},
    {hid::kDown, hid::kKeypad2, 0x50, 0x91, 0xA0},
    {hid::kPageDown, hid::kKeypad3, 0x51, 0x76, 0xA1},
    {hid::kInsert, hid::kKeypad0, 0x52, 0x92, 0xA2},
    {hid::kDelete, hid::kKeypadPeriod, 0x53, 0x93, 0xA3},
};

// Keypad keys and the scan codes of the keypad's digits and signs.
constexpr struct {
  uint16_t position;
  char character;
  uint8_t scan;
} kKeypad[] = {
    {hid::kKeypad7, '7', 0x47},      {hid::kKeypad8, '8', 0x48},     {hid::kKeypad9, '9', 0x49},
    {hid::kKeypad4, '4', 0x4B},      {hid::kKeypad5, '5', 0x4C},     {hid::kKeypad6, '6', 0x4D},
    {hid::kKeypad1, '1', 0x4F},      {hid::kKeypad2, '2', 0x50},     {hid::kKeypad3, '3', 0x51},
    {hid::kKeypad0, '0', 0x52},      {hid::kKeypadPeriod, '.', 0x53}, {hid::kKeypadMinus, '-', 0x4A},
    {hid::kKeypadPlus, '+', 0x4E},   {hid::kKeypadMultiply, '*', 0x37},
    {hid::kKeypadDivide, '/', 0x35},
};

// Ctrl with a typing key that is not a letter: the control codes a PC gives.
constexpr struct {
  uint16_t position;
  pc::Key key;
} kCtrlSigns[] = {
    {hid::k2, {0x00, 0x03}},           {hid::k6, {0x1E, 0x07}},
    {hid::kMinus, {0x1F, 0x0C}},       {hid::kLeftBracket, {0x1B, 0x1A}},
    {hid::kRightBracket, {0x1D, 0x1B}}, {hid::kBackslash, {0x1C, 0x2B}},
    {hid::kSpace, {0x20, 0x39}},
};

uint8_t TypingScan(uint16_t position) {
  for (const PositionScan& k : kTypingKeys) {
    if (k.position == position) return k.scan;
  }
  return 0;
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
  constexpr uint8_t kLow[4] = {0x3B, 0x54, 0x5E, 0x68};   // F1..F10: plain, Shift, Ctrl, Alt
  constexpr uint8_t kHigh[4] = {0x85, 0x87, 0x89, 0x8B};  // F11, F12
  const int column = m.alt ? 3 : m.ctrl ? 2 : m.shift ? 1 : 0;
  if (index < 10) return {0, static_cast<uint8_t>(kLow[column] + index)};
  return {0, static_cast<uint8_t>(kHigh[column] + index - 10)};
}

// What a key press gives by itself; nothing when its meaning comes as text.
std::optional<std::vector<pc::Key>> KeysOfPress(const KeyPress& press) {
  using Keys = std::vector<pc::Key>;
  const uint16_t position = press.position;
  const KeyModifiers& m = press.modifiers;
  switch (position) {
    case hid::kEscape: return Keys{{static_cast<uint8_t>(m.alt ? 0 : 27), 0x01}};
    case hid::kReturn:
    case hid::kKeypadEnter: return Keys{{static_cast<uint8_t>(m.ctrl ? 10 : 13), 0x1C}};
    case hid::kBackspace:
      return Keys{{static_cast<uint8_t>(m.alt ? 0 : m.ctrl ? 127 : 8), 0x0E}};
    case hid::kTab:
      if (m.alt) return Keys{{0, 0xA5}};
      if (m.ctrl) return Keys{{0, 0x94}};
      return Keys{{static_cast<uint8_t>(m.shift ? 0 : 9), 0x0F}};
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
      return Keys{{0, m.alt ? k.alt_scan : m.ctrl ? k.ctrl_scan : k.scan}};
    }
  }
  for (const auto& k : kKeypad) {
    if (k.position != position) continue;
    if (position == hid::kKeypad5 && !keypad_digits) return Keys{};
    return Keys{{static_cast<uint8_t>(k.character), k.scan}};
  }
  const uint8_t scan = TypingScan(position);
  if (m.ctrl) {
    if (press.letter >= 'a' && press.letter <= 'z') {
      return Keys{{static_cast<uint8_t>(press.letter - 'a' + 1), scan}};
    }
    for (const auto& k : kCtrlSigns) {
      if (k.position == position) return Keys{k.key};
    }
    return Keys{};  // Ctrl with any other key gives nothing
  }
  if (m.alt && scan != 0) {
    if (position == hid::kSpace) return Keys{{32, 0x39}};
    if (scan >= 0x02 && scan <= 0x0D) return Keys{{0, static_cast<uint8_t>(scan - 0x02 + 0x78)}};
    return Keys{{0, scan}};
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
