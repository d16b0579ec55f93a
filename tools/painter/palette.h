// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Palette ramps for the painter: runs of entries that blend smoothly from one colour
// to the next. Pixels take the nearest entry of a ramp: with a ramp of enough entries
// the steps read as the bands of a hand-set gradient, and no two neighbouring
// entries are ever mixed in a dither pattern, which on a monitor shows as noise.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>

constexpr int kPaletteEntries = 256;

struct Rgb {
  double r = 0, g = 0, b = 0;  // 0..63, the DAC's range
};

// A colour at a position 0..1 along a ramp.
struct Stop {
  double at;
  Rgb colour;
};

// Consecutive palette entries from first to first + count - 1, dark to light.
struct Ramp {
  int first = 0;
  int count = 0;
};

struct PaletteBuilder {
  std::array<Rgb, kPaletteEntries> entries{};
  int used = 1;  // entry 0 stays black
};

// Appends count entries interpolated between the stops (in order of `at`, 0 to 1).
// Returns an empty ramp when the palette has no room left.
Ramp AddRamp(PaletteBuilder& palette, int count, std::initializer_list<Stop> stops);

// The entry of a ramp nearest to position t (clamped to 0..1).
uint8_t Shade(Ramp ramp, double t);

// The 768 palette bytes (red, green, blue per entry), each component rounded.
std::array<uint8_t, kPaletteEntries * 3> PaletteBytes(const PaletteBuilder& palette);
