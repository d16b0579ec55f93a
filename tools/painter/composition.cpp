// SPDX-License-Identifier: CC-BY-SA-4.0
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "painter/composition.h"

Ramps BuildPalette(PaletteBuilder& p) {
  Ramps r;
  // Night blue at the top through violet and rose into the sun's orange.
  r.sky = AddRamp(p, 64, {{0.00, {3, 2, 13}},   {0.22, {8, 4, 24}},   {0.42, {20, 7, 33}},
                          {0.58, {35, 10, 36}}, {0.71, {49, 16, 32}}, {0.83, {59, 27, 23}},
                          {0.92, {63, 41, 19}}, {1.00, {63, 54, 31}}});
  // The sky as the lake gives it back: deeper and bluer.
  r.water = AddRamp(p, 40, {{0.0, {3, 3, 13}},   {0.3, {9, 6, 25}},   {0.55, {22, 9, 33}},
                            {0.75, {38, 14, 32}}, {0.9, {50, 24, 26}}, {1.0, {57, 33, 26}}});
  // The sun's ramp: its disc, its path on the water and the rim light on the land.
  r.sun = AddRamp(p, 32, {{0.0, {33, 9, 24}},   {0.3, {54, 16, 16}}, {0.55, {62, 31, 11}},
                          {0.78, {63, 47, 21}}, {1.0, {63, 62, 42}}});
  // The near mountains and the foreground rock: violet slate, lifted out of the black.
  r.rock = AddRamp(p, 20, {{0.0, {6, 4, 13}}, {0.5, {13, 7, 21}}, {1.0, {24, 12, 28}}});
  r.far = AddRamp(p, 12, {{0.0, {20, 9, 31}}, {1.0, {40, 17, 37}}});
  r.deep = AddRamp(p, 12, {{0.0, {5, 4, 14}}, {1.0, {14, 8, 24}}});
  r.cloud = AddRamp(p, 12, {{0.0, {15, 6, 26}}, {0.5, {35, 11, 31}}, {1.0, {62, 35, 27}}});
  // Pines against the light: blue-green in the shade, lighter where the sky reaches.
  r.pine = AddRamp(p, 8, {{0.0, {4, 4, 10}}, {0.5, {9, 9, 17}}, {1.0, {19, 16, 25}}});
  r.chrome_top = AddRamp(p, 12, {{0.0, {4, 8, 27}}, {0.55, {24, 38, 58}}, {0.85, {48, 56, 63}},
                                 {1.0, {63, 63, 63}}});
  r.chrome_foot = AddRamp(p, 12, {{0.0, {14, 5, 4}}, {0.45, {41, 19, 7}}, {0.8, {58, 40, 16}},
                                  {1.0, {63, 58, 36}}});
  r.issue = AddRamp(p, 8, {{0.0, {50, 36, 16}}, {0.5, {62, 54, 32}}, {1.0, {63, 63, 56}}});
  return r;
}
