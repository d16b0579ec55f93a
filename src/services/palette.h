// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The VGA colour table and the vertical retrace: single entries, the whole
// table read back, scaled and blended writes from WorkPalette, four 64-step fades.
#pragma once
#include <array>
#include <cstdint>

using Palette = std::array<uint8_t, 768>;  // 256 x (red, green, blue), 0..63

extern Palette WorkPalette;
extern uint16_t FadeLevel;

void WaitRetrace();  // returns just after the end of a vertical retrace
void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void ReadDac(Palette& destination);
void WriteScaledPalette(uint8_t level);
void WriteBlendedPalette(uint8_t red, uint8_t green, uint8_t blue, uint8_t level);
void FadeOut(uint16_t delay_ms);
void FadeIn(uint16_t delay_ms);
void FadeToColour(uint8_t red, uint8_t green, uint8_t blue, uint16_t delay_ms);
void FadeFromColour(uint8_t red, uint8_t green, uint8_t blue, uint16_t delay_ms);
