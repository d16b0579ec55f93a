// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The browser's keyboard events for the PC keyboard: KeyboardEvent.code names
// the key's position (the USB HID usages of common/keyboard.h), KeyboardEvent.key
// the character the desktop's layout gives it. Which keys stay the browser's
// (tab and window shortcuts, reload, developer tools) is decided here too, so
// that the page never takes them. Pure: no browser call is made.
#pragma once
#include <cstdint>
#include <string_view>

#include "frontends/common/keyboard.h"

// One keydown or keyup as the page sees it.
struct WebKey {
  std::string_view code;  // KeyboardEvent.code: "KeyA", "Numpad2", "AltLeft", "" for none
  char32_t text = 0;      // the character KeyboardEvent.key names, when it is one (not "Enter", "Dead")
  bool shift = false, ctrl = false, alt = false, meta = false;
  bool alt_graph = false;  // getModifierState("AltGraph")
  bool num_lock = false;   // getModifierState("NumLock"), which some systems leave off
  bool repeat = false;
};

// The HID usage of a KeyboardEvent.code; hid::kNone for a code the PC has no key for.
uint16_t UsageOfCode(std::string_view code);

// A key the browser keeps: the page neither takes it nor passes it on.
bool IsBrowserKey(const WebKey& key);

// A key pressed or released: the PC keys it gives, text typed with it included.
KeyAction WebKeyDown(KeyboardState& state, const WebKey& key, uint64_t now_us);
KeyAction WebKeyUp(KeyboardState& state, const WebKey& key);
