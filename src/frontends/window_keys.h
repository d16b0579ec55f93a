// SDL keyboard events as the (character, scan code) pairs that a PC keyboard's
// BIOS puts into its buffer: text through SDL_TEXTINPUT (so the desktop's layout,
// Shift, Caps Lock and dead keys apply, code page 437 for the accented letters),
// everything else through SDL_KEYDOWN; Alt + numeric-keypad digits composing a
// code on Alt's release; and the PC's own typematic repeat (500 ms, then 10.9 a
// second), not the desktop's. The state is the caller's: no SDL call is made.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/pc.h"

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
  SDL_Scancode held = SDL_SCANCODE_UNKNOWN;
  std::vector<pc::Key> held_keys;
  uint64_t next_repeat_us = 0;
};

struct KeyAction {
  std::vector<pc::Key> keys;       // for the BIOS buffer, in order
  bool toggle_fullscreen = false;  // F11 or Alt+Enter
};

constexpr uint64_t kRepeatDelayUs = 500000;
constexpr uint64_t kRepeatPeriodUs = 91743;  // 10.9 a second

// One SDL event (key down, key up, text input; others give nothing) at `now_us`.
KeyAction TranslateKeyEvent(KeyboardState& state, const SDL_Event& event, uint64_t now_us);
// The repeats of the held key that have fallen due by `now_us`.
std::vector<pc::Key> DueRepeats(KeyboardState& state, uint64_t now_us);
// When the next repeat falls; UINT64_MAX when no key repeats.
uint64_t NextRepeatUs(const KeyboardState& state);
// The window lost the keyboard: nothing is held or being composed any more.
void ReleaseKeys(KeyboardState& state);
