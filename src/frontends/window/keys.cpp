// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/window/keys.h"

namespace {

// SDL's scancodes are the USB HID usages.
static_assert(SDL_SCANCODE_A == hid::kA && SDL_SCANCODE_RETURN == hid::kReturn &&
              SDL_SCANCODE_KP_0 == hid::kKeypad0 && SDL_SCANCODE_NONUSBACKSLASH == hid::kNonUsBackslash &&
              SDL_SCANCODE_LCTRL == hid::kLeftCtrl && SDL_SCANCODE_RGUI == hid::kRightGui &&
              SDL_SCANCODE_MODE == hid::kModeSwitch);

KeyModifiers ModifiersOf(uint16_t mod) {
  KeyModifiers m;
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.num_lock = (mod & KMOD_NUM) != 0;
  // Some desktops report AltGr as Ctrl + right Alt.
  m.alt_gr = (mod & KMOD_MODE) != 0 || ((mod & KMOD_CTRL) != 0 && (mod & KMOD_RALT) != 0);
  m.ctrl = (mod & KMOD_CTRL) != 0 && !m.alt_gr;
  m.alt = (mod & KMOD_ALT) != 0 && !m.alt_gr;
  return m;
}

KeyPress PressOf(const SDL_KeyboardEvent& key) {
  KeyPress press;
  press.position = static_cast<uint16_t>(key.keysym.scancode);
  if (key.keysym.sym >= SDLK_a && key.keysym.sym <= SDLK_z) {
    press.letter = static_cast<char>('a' + (key.keysym.sym - SDLK_a));
  }
  press.modifiers = ModifiersOf(key.keysym.mod);
  press.repeat = key.repeat != 0;
  return press;
}

}  // namespace

KeyAction TranslateKeyEvent(KeyboardState& state, const SDL_Event& event, uint64_t now_us) {
  switch (event.type) {
    case SDL_KEYDOWN: return PressKey(state, PressOf(event.key), now_us);
    case SDL_KEYUP: return ReleaseKey(state, static_cast<uint16_t>(event.key.keysym.scancode));
    case SDL_TEXTINPUT: return TypeText(state, event.text.text);
    default: return {};
  }
}
