// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// SDL keyboard events for the PC keyboard: key presses by scancode through
// SDL_KEYDOWN / SDL_KEYUP, text through SDL_TEXTINPUT. No SDL call is made.
#pragma once
#include <SDL.h>

#include "frontends/common/keyboard.h"

// One SDL event (key down, key up, text input; others give nothing) at `now_us`.
KeyAction TranslateKeyEvent(KeyboardState& state, const SDL_Event& event, uint64_t now_us);
