// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The shaded single-line frame of a menu, and its growth from the centre.
#pragma once
#include <cstdint>

extern uint16_t FrameCornerColour;
extern uint16_t FrameNearCornerColour;
extern uint16_t FrameEdgeColour;

void InitWindows();  // the three frame colours: 15, 7 and 8
void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ExplodeFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
