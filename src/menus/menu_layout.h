// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// Where each of the two menus stands and how it looks: one description per
// menu, for the frame that grows around it, the list drawn in it, and the
// loop that runs it and clears it away. Columns and rows count from 1.
#pragma once
#include <cstdint>

#include "services/text_colours.h"

struct MenuLayout {
  int16_t left, top, right, bottom;  // the frame
  int list_column;                   // the labels' first column, inside the frame
  int first_label;                   // the MenuLabels index of entry 1
};

// The main menu on the left of rows 13 to 21, the story menu on the right.
constexpr MenuLayout kMainMenuLayout = {1, 13, 30, 21, 2, 8};
constexpr MenuLayout kStoryMenuLayout = {51, 13, 80, 21, 52, 1};

// Entries 1 to 7, one a row below the frame's top.
constexpr int kMenuEntries = 7;
constexpr int EntryRow(const MenuLayout& menu, int entry) { return menu.top + entry; }

// The entries light grey on black; the highlighted one white on red.
constexpr uint8_t kEntryColour = kLightGrey, kEntryBackground = kBlack;
constexpr uint8_t kHighlightColour = kWhite, kHighlightBackground = kRed;
