// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The title screen's wait, its curtain, and the runners: twelve little
// underscore figures that cross the blank cells of rows 13 to 25.
#pragma once
#include <array>
#include <cstdint>
#include <string>

struct Runner {
  int16_t PreviousColumn;
  int16_t Column;
  int16_t Row;
  int16_t Speed;
  int16_t Colour;
};

extern std::array<Runner, 12> Runners;
extern int32_t LastTick;

// Uniform integer 0..n-1 from the generator seeded by InitRunners.
uint16_t Random(uint16_t n);

void InitRunners();
void RunnerStep();     // moves every runner once per BIOS tick
void RunTitleScreen(); // waits for a key, sweeps the curtain, grows the main menu frame
