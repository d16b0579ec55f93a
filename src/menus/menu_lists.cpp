// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "menus/menu_lists.h"

#include "menus/menu_layout.h"
#include "services/console.h"

int16_t MainSelection = 1;
// Unlike MainSelection, which RunMainMenu sets back to 1, this one keeps its value between
// openings of the story menu.
int16_t StorySelection = 1;

namespace {

constexpr char kBlank = '\xFF';

// The words, joined and centred in 28 cells by character 255 (the extra one on the right).
MenuLabel Label(const std::string& words) {
  std::string text;
  for (char c : words) text += c == ' ' ? kBlank : c;
  // The words must fit in 28 characters, as the subtraction is unsigned. "Et Si ?" has 7, leaving
  // 21 blanks: 10 on the left, 11 on the right.
  const size_t left = (kMenuLabelLength - text.size()) / 2;
  const size_t right = kMenuLabelLength - text.size() - left;
  return std::string(left, kBlank) + text + std::string(right, kBlank);
}

void DrawList(const MenuLayout& menu, int16_t selection) {
  SetForeground(kEntryColour);
  SetBackground(kEntryBackground);
  // Redrawing all seven entries in the normal colours also removes the previous highlight; the
  // selected one is then drawn over.
  for (int k = 1; k <= kMenuEntries; ++k) {
    MoveCursor(menu.list_column, EntryRow(menu, k));
    PutText(MenuLabels[static_cast<size_t>(menu.first_label + k - 1)]);
  }
  SetForeground(kHighlightColour);
  SetBackground(kHighlightBackground);
  MoveCursor(menu.list_column, EntryRow(menu, selection));
  PutText(MenuLabels[static_cast<size_t>(menu.first_label + selection - 1)]);
}

}  // namespace

// The order is tied to the article tables and entry numbers in the menu loops: main entry 2 is
// index 8 + 2 - 1 = 9, "Texts And Stories".
const std::array<MenuLabel, 15> MenuLabels = {
    "",
    Label("Joachim Hillway Part 1"),
    Label("Joachim Hillway Part 2"),
    Label("Glace Sanglate"),
    Label("Et Si ?"),
    Label("Archeologie"),
    Label("Defaut De Fabrication"),
    Label("The X-Philo"),
    Label("Editorial"),
    Label("Texts And Stories"),
    Label("Glimmervoxhaven Memberlist"),
    Label("How To Contact Us"),
    Label("Copyright Notice"),
    Label("Greetings"),
    Label("Back To The Real World"),
};

void DrawMainMenu() { DrawList(kMainMenuLayout, MainSelection); }

// The frame has to be on screen first, since drawing it blanks its interior.
void DrawStoryMenu() { DrawList(kStoryMenuLayout, StorySelection); }
