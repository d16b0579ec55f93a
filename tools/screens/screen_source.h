// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The editable drawing of a text screen: three layers of 25 lines x 80 cells.
//
//   characters    each line |...| holds 80 code page 437 characters written as Unicode
//   foreground    each line |...| holds 80 hex digits, the cells' foreground colours
//   background    each line |...| holds 80 hex digits, the cells' background colours
//
// The bars keep trailing blanks visible; lines starting with # are comments.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "screens/screen_rules.h"

using ScreenBytes = std::array<uint8_t, kScreenImageBytes>;

// Builds the stored screen (header 80, 25, 4000, then the cells) from a drawing.
// False with "line N: reason" in error when the drawing cannot be read.
bool ParseScreenSource(const std::string& text, ScreenBytes& image, std::string& error);
