// SPDX-License-Identifier: CC-BY-SA-4.0
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The intro picture's layout and palette: where the horizon and the sun are, and the
// ramps every part of the scene paints from.
#pragma once
#include "painter/palette.h"
#include "painter/scene.h"

constexpr int kW = kPictureWidth, kH = kPictureHeight;
constexpr int kHorizon = 128;              // first row of the lake
constexpr double kSunX = 112, kSunY = 99;  // centre of the sun, left of the middle
constexpr double kSunRadius = 29;          // across; the display stretches rows by 1.2
constexpr double kAspect = 1.2;

struct Ramps {
  Ramp sky, water, sun, rock, far, deep, cloud, pine, chrome_top, chrome_foot, issue;
};

// Fills the palette; entry 0 stays black for the lettering's outline.
Ramps BuildPalette(PaletteBuilder& palette);
