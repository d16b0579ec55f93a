// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Small operations on the colour text display through the video BIOS.
#pragma once
#include <cstdint>

enum class ScrollDirection : uint8_t { kUp, kDown };

void CursorOff();            // shape 20..0: no cursor
void CursorOn();             // shape 6..7: the underline cursor
void SetBlink(uint8_t mode); // 0: bright backgrounds, 1: blinking
// The character shown at a console position (1-based); the cursor stays put.
uint8_t CharAt(int column, int row);
// Moves the rows of a rectangle (video BIOS terms: 0-based, inclusive) by
// `lines`, blanking the rows that come free in `fill`.
void ScrollBand(ScrollDirection direction, uint8_t lines, uint8_t top, uint8_t left,
                uint8_t bottom, uint8_t right, uint8_t fill);
