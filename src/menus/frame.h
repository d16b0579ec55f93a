// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The shaded single-line frame of a menu, and its growth from the centre.
#pragma once
#include <cstdint>

void InitWindows();  // the three frame colours: white, light grey and dark grey
void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ExplodeFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
