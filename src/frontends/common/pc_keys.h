// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The keys of a PC keyboard as its BIOS puts them into the keyboard buffer:
// the names the headless scripts use, and the key that types a character.
// Shared by every front-end that turns its own input into PC keys.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc.h"

// The key a name gives (ESC, ENTER, UP, F1, CHAR:N, SCAN:N, ...), as a PC keyboard gives it.
std::optional<std::vector<pc::Key>> KeysForName(const std::string& name);
// The key that types one character of code page 437 (1..255) on a US keyboard;
// scan code 0 for a character typed with Alt and the numeric keypad.
pc::Key KeyForCharacter(uint8_t character);
