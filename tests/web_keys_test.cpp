// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/web/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Keys = std::vector<pc::Key>;

// Writes keys as decimal pairs, so a failed comparison prints something readable: Enter, {13,
// 0x1C}, becomes "(13,28)". No keys at all give an empty string, which is how the tests compare
// "types nothing".
std::string Show(const Keys& keys) {
  std::string out;
  for (const pc::Key k : keys) out += "(" + std::to_string(k.character) + "," + std::to_string(k.scan) + ")";
  return out;
}

// A key as the page reports it: modifiers as letters ("s" Shift, "c" Ctrl, "a"
// Alt, "m" Meta, "g" AltGraph, "n" Num Lock, "r" the desktop's repeat).
WebKey Key(std::string_view code, char32_t text = 0, std::string_view modifiers = "") {
  WebKey key;
  key.code = code;
  key.text = text;
  for (const char m : modifiers) {
    // The flags are or-ed in because each letter runs through all seven lines: with "cs", plain
    // assignment would let the 's' clear the Ctrl set by the 'c'. Letters outside the list are
    // ignored.
    key.shift |= m == 's';
    key.ctrl |= m == 'c';
    key.alt |= m == 'a';
    key.meta |= m == 'm';
    key.alt_graph |= m == 'g';
    key.num_lock |= m == 'n';
    key.repeat |= m == 'r';
  }
  return key;
}

// Presses and releases keys in order; a "+" before a code holds it down, a "-" lets it go.
struct Step {
  // Play tests only for 'u' and 'd', so any other value acts as a press and release.
  char what;  // 'p' press and release, 'd' down, 'u' up
  WebKey key;
};

// One KeyboardState lives through the whole sequence, so a held Alt and the digits typed under it
// carry over from step to step; each call starts with a fresh one. Toggles are added to the
// caller's count, which the caller must set to zero first.
Keys Play(const std::vector<Step>& steps, int* toggles = nullptr) {
  KeyboardState state;
  Keys keys;
  for (const Step& step : steps) {
    KeyAction action;
    // A 'p' step passes this test and the one for release below, using the same WebKey, modifiers
    // included, for both.
    if (step.what != 'u') {
      action = WebKeyDown(state, step.key, 0);
      keys.insert(keys.end(), action.keys.begin(), action.keys.end());
      if (toggles != nullptr) *toggles += action.toggle_fullscreen;
    }
    if (step.what != 'd') {
      action = WebKeyUp(state, step.key);
      // Releases can type too: an Alt code arrives only when Alt goes up, so dropping these keys
      // would lose it.
      keys.insert(keys.end(), action.keys.begin(), action.keys.end());
    }
  }
  return keys;
}

TEST(WebKeysTest, CodesNameTheUsbPositions) {
  // The near misses differ from a valid code by a digit, a letter or its case: "Numpad10",
  // "KeyAA", "Keya". They must give kNone rather than the nearest key.
  const struct {
    std::string_view code;
    uint16_t usage;
  } cases[] = {
      {"KeyA", hid::kA},           {"KeyZ", hid::kZ},          {"Digit1", hid::k1},
      {"Digit0", hid::k0},         {"F1", hid::kF1},           {"F12", hid::kF12},
      {"Numpad1", hid::kKeypad1},  {"Numpad0", hid::kKeypad0}, {"NumpadEnter", hid::kKeypadEnter},
      {"NumpadDecimal", hid::kKeypadPeriod}, {"ArrowUp", hid::kUp}, {"PageDown", hid::kPageDown},
      {"Escape", hid::kEscape},    {"Enter", hid::kReturn},    {"Space", hid::kSpace},
      {"AltLeft", hid::kLeftAlt},  {"ControlRight", hid::kRightCtrl}, {"OSLeft", hid::kLeftGui},
      {"IntlBackslash", hid::kNonUsBackslash}, {"Backquote", hid::kGrave}, {"Pause", hid::kPause},
      // Nothing the PC has: an unknown or empty code, and near misses of the patterns.
      {"", hid::kNone},            {"F13", hid::kNone},        {"F0", hid::kNone},
      {"Numpad10", hid::kNone},    {"KeyAA", hid::kNone},      {"Keya", hid::kNone},
      {"Digit", hid::kNone},       {"MediaPlayPause", hid::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(UsageOfCode(c.code), c.usage) << c.code;
}

TEST(WebKeysTest, KeyEventsGiveThePcsKeys) {
  // The text decides the character and the code gives the scan code. Keypad 2 types '2' whenever
  // the page reports that text and is Down, {0, 0x50}, when it reports none, whatever Num Lock
  // says. Ctrl+C goes by the key's position instead, so a Cyrillic letter on KeyC still gives 3.
  const struct {
    const char* what;
    std::vector<Step> steps;
    // The keys expected from the whole sequence, not from each step. Keypad 2, 5, 5 under Alt
    // gives the single key 255 with scan code 0, and a repeat reported by the desktop adds nothing
    // to the first press. An empty list means that nothing is typed, as for a dead key or a
    // character the code page lacks.
    Keys keys;
  } cases[] = {
      {"Enter", {{'p', Key("Enter")}}, {{13, 0x1C}}},
      {"Escape", {{'p', Key("Escape")}}, {{27, 0x01}}},
      {"Down", {{'p', Key("ArrowDown")}}, {{0, 0x50}}},
      {"PgDn", {{'p', Key("PageDown")}}, {{0, 0x51}}},
      {"a letter", {{'p', Key("KeyA", 'a')}}, {{'a', 0x1E}}},
      {"a capital", {{'p', Key("KeyA", 'A', "s")}}, {{'A', 0x1E}}},
      {"an accented letter in code page 437", {{'p', Key("KeyE", U'\u00e9')}}, {{0x82, 0x12}}},
      {"a character code page 437 lacks", {{'p', Key("KeyE", U'\u20ac')}}, {}},
      {"Ctrl+C", {{'p', Key("KeyC", 'c', "c")}}, {{3, 0x2E}}},
      {"Ctrl+C on a Cyrillic layout", {{'p', Key("KeyC", U'\u0441', "c")}}, {{3, 0x2E}}},
      {"Ctrl+Break", {{'p', Key("Pause", 0, "c")}}, {{3, 0}}},
      {"Alt with keypad 2 5 5",
       {{'d', Key("AltLeft", 0, "a")}, {'p', Key("Numpad2", '2', "a")}, {'p', Key("Numpad5", '5', "a")},
        {'p', Key("Numpad5", '5', "a")}, {'u', Key("AltLeft")}},
       {{255, 0}}},
      {"Alt with keypad 2 5 5, Num Lock off",
       {{'d', Key("AltLeft", 0, "a")}, {'p', Key("Numpad2", 0, "a")}, {'p', Key("Numpad5", 0, "a")},
        {'p', Key("Numpad5", 0, "a")}, {'u', Key("AltLeft")}},
       {{255, 0}}},
      {"a typed no-break space (no key named)", {{'p', Key("", U'\u00a0')}}, {{255, 0}}},
      {"AltGr+Space typing a no-break space", {{'p', Key("Space", U'\u00a0', "g")}}, {{255, 0x39}}},
      {"Option+Space on a Mac", {{'p', Key("Space", U'\u00a0', "a")}}, {{255, 0x39}}},
      {"Alt+Space elsewhere", {{'p', Key("Space", ' ', "a")}}, {{32, 0x39}}},
      {"keypad 2 with Num Lock", {{'p', Key("Numpad2", '2', "n")}}, {{'2', 0x50}}},
      {"keypad 2 without", {{'p', Key("Numpad2")}}, {{0, 0x50}}},
      {"keypad 2 giving a digit, Num Lock not reported", {{'p', Key("Numpad2", '2')}}, {{'2', 0x50}}},
      {"keypad 2 giving Down, Num Lock reported", {{'p', Key("Numpad2", 0, "n")}}, {{0, 0x50}}},
      {"Shift+keypad 2 giving Down", {{'p', Key("Numpad2", 0, "ns")}}, {{0, 0x50}}},
      {"Shift+keypad 2 giving a digit", {{'p', Key("Numpad2", '2', "s")}}, {{'2', 0x50}}},
      {"the desktop's own repeat", {{'d', Key("ArrowDown")}, {'p', Key("ArrowDown", 0, "r")}}, {{0, 0x50}}},
      {"a dead key", {{'p', Key("BracketLeft")}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(Play(c.steps)), Show(c.keys)) << c.what;
}

TEST(WebKeysTest, F11AndAltEnterToggleFullScreenAndTypeNothing) {
  int toggles = 0;
  // Both shortcuts run in one sequence and share the counter, so 2 means one toggle each; the
  // empty list shows that neither also reached the program as a key.
  EXPECT_TRUE(Play({{'p', Key("F11")}, {'p', Key("Enter", 0, "a")}}, &toggles).empty());
  EXPECT_EQ(toggles, 2);
  toggles = 0;
  // With Shift, F11 must go through as character 0 and scan code 0x87. The counter was cleared
  // above, so the 0 checked below belongs to this press alone.
  EXPECT_EQ(Show(Play({{'p', Key("F11", 0, "s")}}, &toggles)), Show({{0, 0x87}}));  // Shift+F11 is the PC's
  EXPECT_EQ(toggles, 0);
}

TEST(WebKeysTest, TheBrowsersShortcutsStayTheBrowsers) {
  // IsBrowserKey gets one key event and no keyboard state, so the modifiers in that event must
  // settle it. The pairs mark the border: Ctrl+W is the browser's but Ctrl+C is not, Alt+Left is
  // but Alt with keypad 2 is not, F5 and F12 are but F1 and F11 are not.
  const struct {
    WebKey key;
    bool browser;
  } cases[] = {
      {Key("KeyW", 'w', "c"), true},  {Key("KeyT", 't', "c"), true},  {Key("KeyL", 'l', "c"), true},
      {Key("KeyR", 'r', "c"), true},  {Key("F5"), true},              {Key("F5", 0, "c"), true},
      {Key("F12"), true},             {Key("KeyI", 'I', "cs"), true}, {Key("Tab", 0, "c"), true},
      {Key("Digit1", '1', "c"), true}, {Key("KeyQ", 'q', "m"), true}, {Key("ArrowLeft", 0, "a"), true},
      {Key("Tab"), true},
      // The magazine's: its keys, Ctrl+C and Ctrl+Break, full screen, the Alt code.
      {Key("KeyC", 'c', "c"), false}, {Key("Pause", 0, "c"), false}, {Key("Escape"), false},
      {Key("ArrowDown"), false},      {Key("PageDown"), false},       {Key("F11"), false},
      {Key("Enter", 0, "a"), false},  {Key("AltLeft", 0, "a"), false}, {Key("Numpad2", '2', "a"), false},
      {Key("KeyA", 'a'), false},      {Key("", U'\u00a0'), false},    {Key("F1"), false},
  };
  for (const auto& c : cases) {
    // Ctrl and Alt are printed because the code alone can name two rows, as with F5 and Tab.
    EXPECT_EQ(IsBrowserKey(c.key), c.browser) << c.key.code << " ctrl " << c.key.ctrl << " alt " << c.key.alt;
  }
}

}  // namespace
