// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/window/keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "show_keys.h"

namespace {

using Keys = std::vector<pc::Key>;

SDL_Event KeyEvent(Uint32 type, SDL_Scancode position, SDL_Keycode sym, uint16_t mod, bool repeat = false) {
  SDL_Event event{};
  event.type = type;
  event.key.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = position;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  return event;
}

SDL_Event TextEvent(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

// Feeds events in order at one moment and gathers the keys they give.
class Keyboard {
 public:
  Keys Feed(std::initializer_list<SDL_Event> events, uint64_t now_us = 0) {
    Keys keys;
    for (const SDL_Event& event : events) {
      const KeyAction action = TranslateKeyEvent(state, event, now_us);
      keys.insert(keys.end(), action.keys.begin(), action.keys.end());
      toggles += action.toggle_fullscreen;
    }
    return keys;
  }
  // One press and release, with the text the desktop sends for it (if any).
  Keys Press(SDL_Scancode position, SDL_Keycode sym, uint16_t mod = KMOD_NONE, const char* text = nullptr) {
    Keys keys = Feed({KeyEvent(SDL_KEYDOWN, position, sym, mod)});
    if (text != nullptr) {
      const Keys more = Feed({TextEvent(text)});
      keys.insert(keys.end(), more.begin(), more.end());
    }
    const Keys after = Feed({KeyEvent(SDL_KEYUP, position, sym, mod)});
    keys.insert(keys.end(), after.begin(), after.end());
    return keys;
  }

  KeyboardState state;
  int toggles = 0;
};

struct PressCase {
  const char* what;
  SDL_Scancode position;
  SDL_Keycode sym;
  uint16_t mod;
  const char* text;  // what the desktop types for it; nullptr: nothing
  Keys want;
};

TEST(WindowKeysTest, EachKeyGivesThePairsOfAPcKeyboard) {
  constexpr uint16_t kNum = KMOD_NUM;
  const PressCase cases[] = {
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, "\r", {{13, 0x1C}}},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, nullptr, {{13, 0x1C}}},
      {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, nullptr, {{27, 0x01}}},
      {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, "\t", {{9, 0x0F}}},
      {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, nullptr, {{0, 0x0F}}},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, nullptr, {{8, 0x0E}}},
      {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, " ", {{32, 0x39}}},
      {"a", SDL_SCANCODE_A, SDLK_a, 0, "a", {{'a', 0x1E}}},
      {"Shift+a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A", {{'A', 0x1E}}},
      {"Caps Lock a", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, "A", {{'A', 0x1E}}},
      {"1", SDL_SCANCODE_1, SDLK_1, 0, "1", {{'1', 0x02}}},
      {"Shift+1", SDL_SCANCODE_1, SDLK_1, KMOD_RSHIFT, "!", {{'!', 0x02}}},
      {"comma", SDL_SCANCODE_COMMA, SDLK_COMMA, 0, ",", {{',', 0x33}}},
      {"Shift+slash", SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LSHIFT, "?", {{'?', 0x35}}},
      // A French layout: the text is the layout's, the scan code the key's place.
      {"AZERTY a", SDL_SCANCODE_Q, SDLK_a, 0, "a", {{'a', 0x10}}},
      {"AZERTY e acute", SDL_SCANCODE_2, 0xE9, 0, "\xC3\xA9", {{130, 0x03}}},
      {"AZERTY e grave", SDL_SCANCODE_7, 0xE8, 0, "\xC3\xA8", {{138, 0x08}}},
      {"AZERTY c cedilla", SDL_SCANCODE_9, 0xE7, 0, "\xC3\xA7", {{135, 0x0A}}},
      {"AZERTY a grave", SDL_SCANCODE_0, 0xE0, 0, "\xC3\xA0", {{133, 0x0B}}},
      {"AZERTY u grave", SDL_SCANCODE_APOSTROPHE, 0xF9, 0, "\xC3\xB9", {{151, 0x28}}},
      {"AZERTY less-than", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, 0, "<", {{'<', 0x56}}},
      {"AltGr at sign", SDL_SCANCODE_0, 0xE0, KMOD_MODE, "@", {{'@', 0x0B}}},
      {"Ctrl+Right Alt as AltGr", SDL_SCANCODE_0, 0xE0, KMOD_LCTRL | KMOD_RALT, "@", {{'@', 0x0B}}},
      {"no-break space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_MODE, "\xC2\xA0", {{255, 0x39}}},
      {"a sign code page 437 lacks", SDL_SCANCODE_E, SDLK_e, KMOD_MODE, "\xE2\x82\xAC", {}},
      {"Up", SDL_SCANCODE_UP, SDLK_UP, 0, nullptr, {{0, 0x48}}},
      {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, nullptr, {{0, 0x50}}},
      {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, nullptr, {{0, 0x4B}}},
      {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, nullptr, {{0, 0x4D}}},
      {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 0, nullptr, {{0, 0x47}}},
      {"End", SDL_SCANCODE_END, SDLK_END, 0, nullptr, {{0, 0x4F}}},
      {"Page Up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, nullptr, {{0, 0x49}}},
      {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, nullptr, {{0, 0x51}}},
      {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, nullptr, {{0, 0x52}}},
      {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, nullptr, {{0, 0x53}}},
      {"Ctrl+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, nullptr, {{0, 0x73}}},
      {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, nullptr, {{0, 0x3B}}},
      {"F10", SDL_SCANCODE_F10, SDLK_F10, 0, nullptr, {{0, 0x44}}},
      {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, nullptr, {{0, 0x54}}},
      {"Alt+F4", SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, nullptr, {{0, 0x6B}}},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, 0, nullptr, {{0, 0x86}}},
      {"Shift+F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_LSHIFT, nullptr, {{0, 0x87}}},
      {"Ctrl+2", SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL, nullptr, {{0, 0x03}}},
      {"Ctrl+C", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, nullptr, {{3, 0x2E}}},
      {"Ctrl+C with a stray text", SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL, "c", {{3, 0x2E}}},
      {"Ctrl+Break", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, nullptr, {{3, 0}}},
      {"Ctrl+Scroll Lock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_LCTRL, nullptr, {{3, 0}}},
      {"Pause alone", SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, nullptr, {}},
      {"Ctrl+1", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, nullptr, {}},
      {"Alt+X", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, "x", {{0, 0x2D}}},
      {"Alt+1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, "1", {{0, 0x78}}},
      {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, nullptr, {{0, 0x48}}},
      {"keypad 8, Num Lock on", SDL_SCANCODE_KP_8, SDLK_KP_8, kNum, "8", {{'8', 0x48}}},
      {"keypad 8, Num Lock and Shift", SDL_SCANCODE_KP_8, SDLK_KP_8, kNum | KMOD_LSHIFT, nullptr, {{0, 0x48}}},
      {"keypad 5, Num Lock off", SDL_SCANCODE_KP_5, SDLK_KP_5, 0, nullptr, {}},
      {"keypad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0, "-", {{'-', 0x4A}}},
      {"keypad period, Num Lock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, nullptr, {{0, 0x53}}},
  };
  for (const PressCase& c : cases) {
    Keyboard keyboard;
    const Keys got = keyboard.Press(c.position, c.sym, c.mod, c.text);
    EXPECT_EQ(Show(got), Show(c.want)) << c.what;
    EXPECT_EQ(keyboard.toggles, 0) << c.what;
  }
}

TEST(WindowKeysTest, F11AndAltEnterToggleFullScreenAndGiveNoKey) {
  Keyboard keyboard;
  EXPECT_TRUE(keyboard.Press(SDL_SCANCODE_F11, SDLK_F11).empty());
  keyboard.Feed({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT)});
  EXPECT_TRUE(keyboard.Press(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, "\r").empty());
  EXPECT_TRUE(keyboard.Feed({KeyEvent(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, 0)}).empty());
  EXPECT_EQ(keyboard.toggles, 2);
}

TEST(WindowKeysTest, AltAndKeypadDigitsComposeACodeOnAltRelease) {
  struct Case {
    const char* what;
    std::vector<SDL_Scancode> typed;  // while Alt is held
    uint16_t mod;
    Keys while_held;
    Keys on_release;
  };
  const std::vector<Case> cases = {
      {"255", {SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_5}, KMOD_LALT, {}, {{255, 0}}},
      {"130, right Alt, Num Lock on", {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0},
       KMOD_RALT | KMOD_NUM, {}, {{130, 0}}},
      {"modulo 256", {SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_8}, KMOD_LALT, {}, {{2, 0}}},
      {"0 stores nothing", {SDL_SCANCODE_KP_0}, KMOD_LALT, {}, {}},
      {"a letter starts afresh", {SDL_SCANCODE_KP_9, SDL_SCANCODE_X, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_5},
       KMOD_LALT, {{0, 0x2D}}, {{65, 0}}},
      {"no digit, no key", {}, KMOD_LALT, {}, {}},
  };
  for (const Case& c : cases) {
    Keyboard keyboard;
    const SDL_Scancode alt = (c.mod & KMOD_RALT) != 0 ? SDL_SCANCODE_RALT : SDL_SCANCODE_LALT;
    Keys held = keyboard.Feed({KeyEvent(SDL_KEYDOWN, alt, SDLK_LALT, c.mod)});
    for (const SDL_Scancode position : c.typed) {
      // The desktop may type the digit as text too; it must not count.
      const Keys more = keyboard.Press(position, SDLK_KP_5, c.mod, "5");
      held.insert(held.end(), more.begin(), more.end());
    }
    EXPECT_EQ(Show(held), Show(c.while_held)) << c.what;
    const Keys released = keyboard.Feed({KeyEvent(SDL_KEYUP, alt, SDLK_LALT, 0)});
    EXPECT_EQ(Show(released), Show(c.on_release)) << c.what;
    // Nothing is left over for the next Alt.
    keyboard.Feed({KeyEvent(SDL_KEYDOWN, alt, SDLK_LALT, c.mod)});
    EXPECT_TRUE(keyboard.Feed({KeyEvent(SDL_KEYUP, alt, SDLK_LALT, 0)}).empty()) << c.what;
  }
}

TEST(WindowKeysTest, DeadKeysComposeInTheDesktopAndArriveAsOneCharacter) {
  Keyboard keyboard;
  // A French circumflex: the dead key types nothing, the next key the letter.
  EXPECT_TRUE(keyboard.Press(SDL_SCANCODE_LEFTBRACKET, SDLK_CARET).empty());
  EXPECT_EQ(Show(keyboard.Press(SDL_SCANCODE_E, SDLK_e, 0, "\xC3\xAA")), Show({{136, 0x12}}));
}

TEST(WindowKeysTest, AHeldKeyRepeatsAtThePcRateAndTheDesktopRepeatIsIgnored) {
  Keyboard keyboard;
  EXPECT_EQ(Show(keyboard.Feed({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0), TextEvent("a")}, 1000)),
            Show({{'a', 0x1E}}));
  EXPECT_EQ(NextRepeatUs(keyboard.state), 1000 + kRepeatDelayUs);
  // The desktop's own repeats, key and text, give nothing.
  EXPECT_TRUE(keyboard.Feed({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0, true), TextEvent("a")}, 300000)
                  .empty());
  EXPECT_TRUE(DueRepeats(keyboard.state, 1000 + kRepeatDelayUs - 1).empty());
  EXPECT_EQ(Show(DueRepeats(keyboard.state, 1000 + kRepeatDelayUs)), Show({{'a', 0x1E}}));
  EXPECT_TRUE(DueRepeats(keyboard.state, 1000 + kRepeatDelayUs + 1).empty());
  const uint64_t second = 1000 + kRepeatDelayUs + kRepeatPeriodUs;
  EXPECT_EQ(NextRepeatUs(keyboard.state), second);
  EXPECT_EQ(DueRepeats(keyboard.state, second).size(), 1u);
  // After a long sleep, one repeat and not the backlog.
  EXPECT_EQ(DueRepeats(keyboard.state, second + 10 * kRepeatPeriodUs).size(), 1u);
  EXPECT_TRUE(DueRepeats(keyboard.state, second + 10 * kRepeatPeriodUs + 1).empty());

  // Another key pressed takes over; releasing the first one does not stop it.
  EXPECT_EQ(Show(keyboard.Feed({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_DOWN, SDLK_DOWN, 0)}, 4000000)),
            Show({{0, 0x50}}));
  keyboard.Feed({KeyEvent(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, 0)}, 4000001);
  EXPECT_EQ(Show(DueRepeats(keyboard.state, 4000000 + kRepeatDelayUs)), Show({{0, 0x50}}));
  keyboard.Feed({KeyEvent(SDL_KEYUP, SDL_SCANCODE_DOWN, SDLK_DOWN, 0)}, 4600000);
  EXPECT_EQ(NextRepeatUs(keyboard.state), UINT64_MAX);
  EXPECT_TRUE(DueRepeats(keyboard.state, 9000000).empty());
}

TEST(WindowKeysTest, LosingTheKeyboardStopsTheRepeatAndTheComposedCode) {
  Keyboard keyboard;
  keyboard.Feed({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP, 0)});
  keyboard.Feed({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT)});
  keyboard.Press(SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_LALT);
  ReleaseKeys(keyboard.state);
  EXPECT_EQ(NextRepeatUs(keyboard.state), UINT64_MAX);
  EXPECT_TRUE(keyboard.Feed({KeyEvent(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, 0)}).empty());
}

}  // namespace
