#include "frontends/window_keys.h"

#include <limits>
#include <optional>

#include "frontends/cp437.h"
#include "frontends/script.h"

namespace {

// Scan codes (set 1, as int 16h reports them) of the typing keys, by position.
struct PositionScan {
  SDL_Scancode position;
  uint8_t scan;
};
constexpr PositionScan kTypingKeys[] = {
    {SDL_SCANCODE_1, 0x02},         {SDL_SCANCODE_2, 0x03},           {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},         {SDL_SCANCODE_5, 0x06},           {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},         {SDL_SCANCODE_8, 0x09},           {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},         {SDL_SCANCODE_MINUS, 0x0C},       {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_Q, 0x10},         {SDL_SCANCODE_W, 0x11},           {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},         {SDL_SCANCODE_T, 0x14},           {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},         {SDL_SCANCODE_I, 0x17},           {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},         {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_A, 0x1E},         {SDL_SCANCODE_S, 0x1F},           {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},         {SDL_SCANCODE_G, 0x22},           {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},         {SDL_SCANCODE_K, 0x25},           {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},  {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_NONUSHASH, 0x2B},   {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},         {SDL_SCANCODE_C, 0x2E},           {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},         {SDL_SCANCODE_N, 0x31},           {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},     {SDL_SCANCODE_PERIOD, 0x34},      {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_SPACE, 0x39},     {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
};

// The cursor and paging keys: their scan code alone, with Ctrl and with Alt.
struct EditingKey {
  SDL_Scancode position;
  SDL_Scancode keypad;  // the same key on the numeric keypad without Num Lock
  uint8_t scan, ctrl_scan, alt_scan;
};
constexpr EditingKey kEditingKeys[] = {
    {SDL_SCANCODE_HOME, SDL_SCANCODE_KP_7, 0x47, 0x77, 0x97},
    {SDL_SCANCODE_UP, SDL_SCANCODE_KP_8, 0x48, 0x8D, 0x98},
    {SDL_SCANCODE_PAGEUP, SDL_SCANCODE_KP_9, 0x49, 0x84, 0x99},
    {SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4, 0x4B, 0x73, 0x9B},
    {SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6, 0x4D, 0x74, 0x9D},
    {SDL_SCANCODE_END, SDL_SCANCODE_KP_1, 0x4F, 0x75, 0x9F},
    {SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2, 0x50, 0x91, 0xA0},
    {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_KP_3, 0x51, 0x76, 0xA1},
    {SDL_SCANCODE_INSERT, SDL_SCANCODE_KP_0, 0x52, 0x92, 0xA2},
    {SDL_SCANCODE_DELETE, SDL_SCANCODE_KP_PERIOD, 0x53, 0x93, 0xA3},
};

// Keypad keys and the scan codes of the keypad's digits and signs.
constexpr struct {
  SDL_Scancode position;
  char character;
  uint8_t scan;
} kKeypad[] = {
    {SDL_SCANCODE_KP_7, '7', 0x47},      {SDL_SCANCODE_KP_8, '8', 0x48},     {SDL_SCANCODE_KP_9, '9', 0x49},
    {SDL_SCANCODE_KP_4, '4', 0x4B},      {SDL_SCANCODE_KP_5, '5', 0x4C},     {SDL_SCANCODE_KP_6, '6', 0x4D},
    {SDL_SCANCODE_KP_1, '1', 0x4F},      {SDL_SCANCODE_KP_2, '2', 0x50},     {SDL_SCANCODE_KP_3, '3', 0x51},
    {SDL_SCANCODE_KP_0, '0', 0x52},      {SDL_SCANCODE_KP_PERIOD, '.', 0x53}, {SDL_SCANCODE_KP_MINUS, '-', 0x4A},
    {SDL_SCANCODE_KP_PLUS, '+', 0x4E},   {SDL_SCANCODE_KP_MULTIPLY, '*', 0x37},
    {SDL_SCANCODE_KP_DIVIDE, '/', 0x35},
};

// Ctrl with a typing key that is not a letter: the control codes a PC gives.
constexpr struct {
  SDL_Scancode position;
  pc::Key key;
} kCtrlSigns[] = {
    {SDL_SCANCODE_2, {0x00, 0x03}},           {SDL_SCANCODE_6, {0x1E, 0x07}},
    {SDL_SCANCODE_MINUS, {0x1F, 0x0C}},       {SDL_SCANCODE_LEFTBRACKET, {0x1B, 0x1A}},
    {SDL_SCANCODE_RIGHTBRACKET, {0x1D, 0x1B}}, {SDL_SCANCODE_BACKSLASH, {0x1C, 0x2B}},
    {SDL_SCANCODE_SPACE, {0x20, 0x39}},
};

uint8_t TypingScan(SDL_Scancode position) {
  for (const PositionScan& k : kTypingKeys) {
    if (k.position == position) return k.scan;
  }
  return 0;
}

int KeypadDigit(SDL_Scancode position) {
  if (position == SDL_SCANCODE_KP_0) return 0;
  if (position >= SDL_SCANCODE_KP_1 && position <= SDL_SCANCODE_KP_9) return position - SDL_SCANCODE_KP_1 + 1;
  return -1;
}

bool IsModifier(SDL_Scancode position) {
  return (position >= SDL_SCANCODE_LCTRL && position <= SDL_SCANCODE_RGUI) ||
         position == SDL_SCANCODE_CAPSLOCK || position == SDL_SCANCODE_NUMLOCKCLEAR ||
         position == SDL_SCANCODE_MODE;
}

struct Modifiers {
  bool shift, ctrl, alt, num_lock;
  bool alt_gr;  // a third-level shift (AltGr): its text is the key's meaning
};

Modifiers ModifiersOf(uint16_t mod) {
  Modifiers m{};
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.num_lock = (mod & KMOD_NUM) != 0;
  // Some desktops report AltGr as Ctrl + right Alt.
  m.alt_gr = (mod & KMOD_MODE) != 0 || ((mod & KMOD_CTRL) != 0 && (mod & KMOD_RALT) != 0);
  m.ctrl = (mod & KMOD_CTRL) != 0 && !m.alt_gr;
  m.alt = (mod & KMOD_ALT) != 0 && !m.alt_gr;
  return m;
}

// A function key F1..F12 (index 0..11) alone or with Shift, Ctrl or Alt.
pc::Key FunctionKey(int index, const Modifiers& m) {
  constexpr uint8_t kLow[4] = {0x3B, 0x54, 0x5E, 0x68};   // F1..F10: plain, Shift, Ctrl, Alt
  constexpr uint8_t kHigh[4] = {0x85, 0x87, 0x89, 0x8B};  // F11, F12
  const int column = m.alt ? 3 : m.ctrl ? 2 : m.shift ? 1 : 0;
  if (index < 10) return {0, static_cast<uint8_t>(kLow[column] + index)};
  return {0, static_cast<uint8_t>(kHigh[column] + index - 10)};
}

// What a key press gives by itself; nothing when its meaning comes as text.
std::optional<std::vector<pc::Key>> KeysOfPress(const SDL_Keysym& keysym, const Modifiers& m) {
  using Keys = std::vector<pc::Key>;
  const SDL_Scancode position = keysym.scancode;
  switch (position) {
    case SDL_SCANCODE_ESCAPE: return Keys{{static_cast<uint8_t>(m.alt ? 0 : 27), 0x01}};
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Keys{{static_cast<uint8_t>(m.ctrl ? 10 : 13), 0x1C}};
    case SDL_SCANCODE_BACKSPACE:
      return Keys{{static_cast<uint8_t>(m.alt ? 0 : m.ctrl ? 127 : 8), 0x0E}};
    case SDL_SCANCODE_TAB:
      if (m.alt) return Keys{{0, 0xA5}};
      if (m.ctrl) return Keys{{0, 0x94}};
      return Keys{{static_cast<uint8_t>(m.shift ? 0 : 9), 0x0F}};
    case SDL_SCANCODE_PAUSE:
    case SDL_SCANCODE_SCROLLLOCK:  // Ctrl+Scroll Lock is Break on keyboards without the key
      return m.ctrl ? Keys{{3, 0}} : Keys{};
    default: break;
  }
  if (position >= SDL_SCANCODE_F1 && position <= SDL_SCANCODE_F12) {
    return Keys{FunctionKey(position - SDL_SCANCODE_F1, m)};
  }
  const bool keypad_digits = m.num_lock != m.shift;
  for (const EditingKey& k : kEditingKeys) {
    if (k.position == position || (k.keypad == position && !keypad_digits)) {
      return Keys{{0, m.alt ? k.alt_scan : m.ctrl ? k.ctrl_scan : k.scan}};
    }
  }
  for (const auto& k : kKeypad) {
    if (k.position != position) continue;
    if (position == SDL_SCANCODE_KP_5 && !keypad_digits) return Keys{};
    return Keys{{static_cast<uint8_t>(k.character), k.scan}};
  }
  const uint8_t scan = TypingScan(position);
  if (m.ctrl) {
    if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) {
      return Keys{{static_cast<uint8_t>(keysym.sym - SDLK_a + 1), scan}};
    }
    for (const auto& k : kCtrlSigns) {
      if (k.position == position) return Keys{k.key};
    }
    return Keys{};  // Ctrl with any other key gives nothing
  }
  if (m.alt && scan != 0) {
    if (position == SDL_SCANCODE_SPACE) return Keys{{32, 0x39}};
    if (scan >= 0x02 && scan <= 0x0D) return Keys{{0, static_cast<uint8_t>(scan - 0x02 + 0x78)}};
    return Keys{{0, scan}};
  }
  return std::nullopt;
}

// Decodes UTF-8; malformed bytes are skipped.
std::vector<char32_t> CodePoints(const char* text) {
  std::vector<char32_t> out;
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
    const int extra = *p < 0x80 ? 0 : *p >= 0xF0 ? 3 : *p >= 0xE0 ? 2 : *p >= 0xC0 ? 1 : -1;
    if (extra < 0) {
      ++p;
      continue;
    }
    char32_t c = extra == 0 ? *p : *p & (0x3F >> extra);
    int k = 1;
    for (; k <= extra && (p[k] & 0xC0) == 0x80; ++k) c = (c << 6) | (p[k] & 0x3F);
    if (k == extra + 1) out.push_back(c);
    p += k;
  }
  return out;
}

void Hold(KeyboardState& state, SDL_Scancode position, const std::vector<pc::Key>& keys, uint64_t now_us) {
  state.held = position;
  state.held_keys = keys;
  state.next_repeat_us = now_us + kRepeatDelayUs;
}

KeyAction KeyDown(KeyboardState& state, const SDL_KeyboardEvent& key, uint64_t now_us) {
  KeyAction action;
  const Modifiers m = ModifiersOf(key.keysym.mod);
  const SDL_Scancode position = key.keysym.scancode;
  state.text_wanted = false;
  if (key.repeat != 0) return action;  // the desktop's repeat: the PC makes its own
  if (IsModifier(position)) {
    if (position == SDL_SCANCODE_LALT || position == SDL_SCANCODE_RALT) {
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
  const bool enter = position == SDL_SCANCODE_RETURN || position == SDL_SCANCODE_KP_ENTER;
  if ((position == SDL_SCANCODE_F11 && !m.shift && !m.ctrl && !m.alt) || (enter && m.alt)) {
    action.toggle_fullscreen = true;
    Hold(state, position, {}, now_us);
    return action;
  }
  if (const auto keys = KeysOfPress(key.keysym, m)) {
    action.keys = *keys;
  } else {
    state.text_wanted = true;
    state.text_scan = TypingScan(position);
  }
  Hold(state, position, action.keys, now_us);
  return action;
}

KeyAction KeyUp(KeyboardState& state, const SDL_KeyboardEvent& key) {
  KeyAction action;
  const SDL_Scancode position = key.keysym.scancode;
  if ((position == SDL_SCANCODE_LALT || position == SDL_SCANCODE_RALT) && state.composing) {
    // A code of 0 would read as an extended key: the BIOS stores nothing for it.
    if (state.compose_digits && state.compose_code != 0) action.keys.push_back({static_cast<uint8_t>(state.compose_code), 0});
    state.composing = false;
    state.compose_digits = false;
    state.compose_code = 0;
  }
  if (position == state.held) state.held = SDL_SCANCODE_UNKNOWN;
  return action;
}

KeyAction Text(KeyboardState& state, const char* text) {
  KeyAction action;
  if (!state.text_wanted) return action;
  for (const char32_t c : CodePoints(text)) {
    const std::optional<uint8_t> byte = UnicodeToCp437(c);
    if (!byte || *byte < 32) continue;  // code page 437 lacks it, or a control character
    const pc::Key key{*byte, state.text_scan != 0 ? state.text_scan : KeyForCharacter(*byte).scan};
    action.keys.push_back(key);
    if (state.held != SDL_SCANCODE_UNKNOWN) state.held_keys.push_back(key);
  }
  return action;
}

}  // namespace

KeyAction TranslateKeyEvent(KeyboardState& state, const SDL_Event& event, uint64_t now_us) {
  switch (event.type) {
    case SDL_KEYDOWN: return KeyDown(state, event.key, now_us);
    case SDL_KEYUP: return KeyUp(state, event.key);
    case SDL_TEXTINPUT: return Text(state, event.text.text);
    default: return {};
  }
}

std::vector<pc::Key> DueRepeats(KeyboardState& state, uint64_t now_us) {
  std::vector<pc::Key> keys;
  if (state.held == SDL_SCANCODE_UNKNOWN || state.held_keys.empty()) return keys;
  // After a long sleep the keyboard sends one repeat, not the backlog.
  if (now_us >= state.next_repeat_us) {
    keys = state.held_keys;
    state.next_repeat_us += kRepeatPeriodUs;
    if (state.next_repeat_us <= now_us) state.next_repeat_us = now_us + kRepeatPeriodUs;
  }
  return keys;
}

uint64_t NextRepeatUs(const KeyboardState& state) {
  if (state.held == SDL_SCANCODE_UNKNOWN || state.held_keys.empty()) {
    return std::numeric_limits<uint64_t>::max();
  }
  return state.next_repeat_us;
}

void ReleaseKeys(KeyboardState& state) {
  state.composing = false;
  state.compose_digits = false;
  state.compose_code = 0;
  state.held = SDL_SCANCODE_UNKNOWN;
  state.held_keys.clear();
}
