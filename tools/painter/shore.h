// SPDX-License-Identifier: CC-BY-SA-4.0
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The foreground: a wooded bank on the left, a rocky spit on the right, the pines
// dark against the lake and lit along the edges that face the sun.
#pragma once
#include <cstdint>
#include <vector>

#include "painter/composition.h"

// Paints the shore and its pines over the scene's pixels (row-major, kW x kH).
void PaintShore(const Ramps& r, std::vector<uint8_t>& pixels);

// For every pixel, the number of the pine that PaintShore paints there, or -1.
std::vector<int> PineMap();
