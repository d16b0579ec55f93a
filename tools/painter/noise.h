// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Deterministic noise for the painter: the same numbers on every run and machine.
#pragma once
#include <cstdint>

// A well-mixed 32-bit value for integer coordinates and a seed.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed);

// Hash as a number in [0, 1).
double Hash01(int32_t x, int32_t y, uint32_t seed);

// Smooth value noise in [0, 1] at a real position.
double ValueNoise(double x, double y, uint32_t seed);

// Several octaves of value noise, each at twice the frequency and `gain` times the
// weight of the one before; the result stays in [0, 1].
double Fractal(double x, double y, uint32_t seed, int octaves, double gain);
