// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The two menus driven through the headless front-end: labels, colours,
// highlights, limits, the story frame and the keys the menus ignore.
#include "menus/menu_lists.h"

#include "headless_run.h"

namespace {

// Top to bottom as on screen. ExpectList reads seven entries from either word list, so neither may
// be shorter.
const char* const kMainWords[] = {"Editorial",        "Texts And Stories", "Glimmervoxhaven Memberlist",
                                  "How To Contact Us", "Copyright Notice",  "Greetings",
                                  "Back To The Real World"};
const char* const kStoryWords[] = {"Joachim Hillway Part 1", "Joachim Hillway Part 2", "Glace Sanglate",
                                   "Et Si ?",                "Archeologie",            "Defaut De Fabrication",
                                   "The X-Philo"};

// The label as it stands on screen: words between runs of character 255.
std::string Shown(const std::string& words) {
  std::string out;
  for (char c : words) out += c == ' ' ? '\xFF' : c;
  return out;
}

// Entry k, counted from 1 like the selected one, stands on row 13 + k and fills 28 cells from the
// given column. The highlight must cover the full width: 4Fh is bright white on red, 07h grey on
// black.
void ExpectList(const Snapshot& snap, int column, const char* const* words, int selected) {
  for (int k = 1; k <= 7; ++k) {
    const std::string text = snap.Text(13 + k, column, column + 27);
    EXPECT_NE(text.find(Shown(words[k - 1])), std::string::npos) << "row " << 13 + k << ": " << text;
    // A plain space anywhere in the row would mean that the label's padding or word gaps are not
    // character 255.
    EXPECT_EQ(text.find(' '), std::string::npos) << "row " << 13 + k;
    const uint8_t want = k == selected ? 0x4F : 0x07;
    for (int c = column; c < column + 28; ++c) ASSERT_EQ(snap.Attr(c, 13 + k), want) << c << "," << 13 + k;
  }
}

TEST(MenuLabels, AreTwentyEightCellsCentredWithCharacter255) {
  // Index 0 is a placeholder, as labels count from 1: the story menu's are 1 to 7, the main menu's
  // 8 to 14. An odd spare cell goes to the right: "Et Si ?" has 7 characters, leaving 21 cells, 10
  // before and 11 after.
  const int leading[15] = {0, 3, 3, 7, 10, 8, 3, 8, 9, 5, 1, 5, 6, 9, 3};
  for (int i = 1; i <= 14; ++i) {
    const MenuLabel& label = MenuLabels[static_cast<size_t>(i)];
    ASSERT_EQ(label.size(), 28u) << i;
    EXPECT_EQ(label.find(' '), std::string::npos) << i;
    EXPECT_EQ(label.find_first_not_of('\xFF'), static_cast<size_t>(leading[i])) << i;
  }
  EXPECT_EQ(MenuLabels[4], std::string(10, '\xFF') + "Et\xFFSi\xFF?" + std::string(11, '\xFF'));
}

TEST(Menus, MoveWithinTheirLimitsAndKeepTheirHighlights) {
  // Each idle lets the menu take the keys before the snapshot. The main menu goes from 1 to 3, to
  // 7, then five up to 2, where Enter opens the story menu.
  const HeadlessResult run = RunHeadless(kToMainMenu + R"(
snap start
key UP
idle
snap up-at-top
key DOWN DOWN
idle
snap third
key DOWN DOWN DOWN DOWN DOWN DOWN
idle
snap bottom
key UP UP UP UP UP ENTER
idle
snap story
key DOWN DOWN DOWN DOWN
idle
snap story-5
key ESC
idle
snap story-closed
key ENTER
idle
snap story-again
key UP UP UP UP UP UP UP UP
idle
snap story-top
key DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN
idle
snap story-bottom
key ESC ESC
)");
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  ExpectList(run.Snap("start"), 2, kMainWords, 1);
  // Up on the first entry changes nothing on the whole screen; it does not wrap to the last.
  EXPECT_TRUE(run.Snap("up-at-top").SameCells(run.Snap("start")));
  ExpectList(run.Snap("third"), 2, kMainWords, 3);
  // Six moves down from entry 3 would reach 9; the highlight stops at 7.
  ExpectList(run.Snap("bottom"), 2, kMainWords, 7);

  const Snapshot story = run.Snap("story");
  ExpectList(story, 2, kMainWords, 2);  // the main menu keeps entry 2 lit
  ExpectList(story, 52, kStoryWords, 1);
  ExpectList(run.Snap("story-5"), 52, kStoryWords, 5);

  const Snapshot closed = run.Snap("story-closed");
  ExpectList(closed, 2, kMainWords, 2);
  // The list's rows 14 to 20 and columns 52 to 79, plus the frame one cell around them.
  for (int row = 13; row <= 21; ++row) {
    for (int c = 51; c <= 80; ++c) {
      // Blank on black; a runner may already be passing through again.
      ASSERT_TRUE(closed.Char(c, row) == ' ' || closed.Char(c, row) == '_') << c << "," << row;
      // Only the background half of the attribute is compared, so a runner may have any foreground
      // colour.
      ASSERT_EQ(closed.Attr(c, row) & 0xF0, 0) << c << "," << row;
    }
  }
  ExpectList(run.Snap("story-again"), 52, kStoryWords, 5);  // reopens on its last entry
  // Eight moves up from entry 5 stop at 1, then nine down stop at 7.
  ExpectList(run.Snap("story-top"), 52, kStoryWords, 1);
  ExpectList(run.Snap("story-bottom"), 52, kStoryWords, 7);
  EXPECT_EQ(run.Events().back(), "exit 0");  // the second Escape leaves
}

TEST(Menus, IgnoreEveryKeyTheyDoNotName) {
  // The same keys go to both menus; a key that moved the highlight or opened something would make
  // the later snapshot differ.
  const std::string ignored =
      "key CTRLBREAK F1 LEFT RIGHT INS DEL CTRL2 TAB SHIFTTAB F10 F12 HOME END PGUP PGDN\n"
      "type aZ 9\n";
  const HeadlessResult run = RunHeadless(kToMainMenu + "snap before\n" + ignored + "idle\nsnap main\n" +
                                         "key DOWN ENTER\nidle\nsnap story\n" + ignored +
                                         "idle\nsnap story-after\nkey ESC ESC\n");
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  EXPECT_TRUE(run.Snap("main").SameCells(run.Snap("before")));
  EXPECT_TRUE(run.Snap("story-after").SameCells(run.Snap("story")));
}


}  // namespace
