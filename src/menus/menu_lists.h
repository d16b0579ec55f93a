// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The two menu lists: their labels, their highlighted entries and how they are drawn.
#pragma once
#include <array>
#include <cstdint>
#include <string>

// A 28-character entry text whose blanks are character 255.
using MenuLabel = std::string;

constexpr int kMenuLabelLength = 28;

// Indices 1..7: story entries, 8..14: main entries (index 0 unused).
extern const std::array<MenuLabel, 15> MenuLabels;
extern int16_t MainSelection;   // 1..7
extern int16_t StorySelection;  // 1..7

void DrawMainMenu();   // both leave the attribute at white on red
void DrawStoryMenu();
