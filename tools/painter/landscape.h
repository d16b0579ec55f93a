// SPDX-License-Identifier: CC-BY-SA-4.0
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The land and sky above the horizon, and the lake that mirrors them.
#pragma once
#include <cstdint>
#include <vector>

#include "painter/composition.h"

// What the scene above the water holds at a pixel: which ramp and where along it.
enum class Layer : unsigned char { kSky, kSun, kCloud, kFar, kRock, kRim };

struct Sample {
  Layer layer = Layer::kSky;
  double t = 0;
};

// Rows 0 to kHorizon - 1, row-major.
std::vector<Sample> PaintAbove();

// The palette entry of a sample.
uint8_t AboveIndex(const Ramps& r, const Sample& s);

// The lake's pixel at (x, y), y >= kHorizon, from what stands above it.
uint8_t Water(const Ramps& r, const std::vector<Sample>& above, int x, int y);
