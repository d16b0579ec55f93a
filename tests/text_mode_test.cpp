// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Cursor shapes, blinking, reading characters back and scrolling rectangles.
#include "services/text_mode.h"

#include "menus/menu_lists.h"
#include "services/console.h"
#include "test_host.h"

namespace {

// Exercises the cursor, scroll and read-back services on a page where each row can be recognised.
// SetUp stamps every row with its own letter and attribute, a test then scrolls or draws, and
// Origin turns what it finds back into a row number. The stamps go on after the machine reset and
// InitConsole, so each test starts from the full pattern.
class TextModeTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    InitConsole();
    // Every row holds its own number in its character and attribute.
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        // Row 1 is all 'A' and row 25 all 'Y'. Attributes run from 1 to 25, so attribute 0 can't
        // come from this fill.
        pc::TextPage()[((row - 1) * 80 + column - 1) * 2] = static_cast<uint8_t>('A' + row - 1);
        pc::TextPage()[((row - 1) * 80 + column - 1) * 2 + 1] = static_cast<uint8_t>(row);
      }
    }
  }
  // Which original row stands on `row` now (0: a blank row of attribute 0).
  static int Origin(int row) {
    const uint8_t c = Char(1, row);
    if (c == ' ' && Attr(1, row) == 0) return 0;
    for (int column = 2; column <= 80; ++column) EXPECT_EQ(Char(column, row), c);
    return c - 'A' + 1;
  }
};

TEST_F(TextModeTest, ViewerBandScrollsLeaveOnlyRows9To24Moved) {
  // The corners are 0-based, unlike Char and Origin: 8 to 23 means rows 9 to 24. Row 9 turns blank
  // and old row 24 is pushed out.
  ScrollBand(ScrollDirection::kDown, 1, 8, 0, 23, 79, 0);
  for (int row = 1; row <= 8; ++row) EXPECT_EQ(Origin(row), row);
  EXPECT_EQ(Origin(9), 0);
  for (int row = 10; row <= 24; ++row) EXPECT_EQ(Origin(row), row - 1);
  EXPECT_EQ(Origin(25), 25);

  // Stamps the page again, since the first scroll lost a row.
  SetUp();
  ScrollBand(ScrollDirection::kUp, 1, 8, 0, 23, 79, 0);
  for (int row = 9; row <= 23; ++row) EXPECT_EQ(Origin(row), row + 1);
  EXPECT_EQ(Origin(24), 0);
  EXPECT_EQ(Origin(25), 25);
  EXPECT_EQ(Origin(8), 8);
}

TEST_F(TextModeTest, ExitScrollThirteenDownNineUpLeavesRows1To12AtRows5To16) {
  MoveCursor(7, 3);
  // Thirteen down drops rows 13 to 25 for good and puts 1 to 12 at 14 to 25. Nine up then brings
  // them to 5 to 16.
  for (int i = 0; i < 13; ++i) ScrollBand(ScrollDirection::kDown, 1, 0, 0, 24, 79, 0);
  for (int i = 0; i < 9; ++i) ScrollBand(ScrollDirection::kUp, 1, 0, 0, 24, 79, 0);
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(Origin(row), 0) << row;
  for (int row = 5; row <= 16; ++row) EXPECT_EQ(Origin(row), row - 4) << row;
  for (int row = 17; row <= 25; ++row) EXPECT_EQ(Origin(row), 0) << row;
  EXPECT_EQ(CursorColumn(), 7);  // scrolling never moves the cursor
  EXPECT_EQ(CursorRow(), 3);
}

TEST_F(TextModeTest, CharAtReadsBackWithoutMovingTheCursorOrChangingColours) {
  MainSelection = 1;
  DrawMainMenu();
  MoveCursor(40, 2);
  SetForeground(3);
  SetBackground(1);
  const uint8_t attribute = TextAttribute;
  // A label's blank is character 255, not 32, and the two must stay distinct when read back.
  EXPECT_EQ(CharAt(2, 14), 255);  // a label's blank
  MoveCursor(1, 22);
  ClearToLineEnd();
  // Clearing needed the cursor on row 22; putting it back leaves CharAt as the only thing the
  // checks below can catch moving it.
  MoveCursor(40, 2);
  EXPECT_EQ(CharAt(5, 22), 32);   // a cleared cell
  EXPECT_EQ(CharAt(80, 25), 'Y');
  EXPECT_EQ(CursorColumn(), 40);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(TextAttribute, attribute);
}

TEST_F(TextModeTest, CursorShapesAndBlink) {
  CursorOff();
  pc::Screen screen = pc::CurrentScreen();
  // A start line below the end line, 20 against 0, is what hides the cursor.
  EXPECT_EQ(screen.cursor.start_line, 20);
  EXPECT_EQ(screen.cursor.end_line, 0);
  EXPECT_FALSE(screen.cursor.Visible());
  CursorOn();
  EXPECT_TRUE(pc::CurrentScreen().cursor.Visible());
  EXPECT_TRUE(pc::CurrentScreen().blink);  // mode 3 starts with blinking on
  SetBlink(0);
  EXPECT_FALSE(pc::CurrentScreen().blink);
}

}  // namespace
