// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "reader/article_cursor.h"

#include <array>
#include <climits>

#include "reader_fixtures.h"

namespace {

using fixtures::AddArticle;
using fixtures::Lines;

// Checks reading an article line by line and byte by byte through an ArticleCursor. Each test
// stores small articles in the fixture group, attaches a cursor to one, then compares the returned
// text and the exact Position after each read. The tests concentrate on the edges: cut lines,
// missing line ends, lengths that are wrong or negative, and positions outside the text. The last
// test reads the thirteen built-in articles through the same calls.
class ArticleCursorTest : public ::testing::Test {
 protected:
  ArticleCursor Open(ArticleRef ref) {
    ArticleCursor cursor;
    // Attaching sets the segment, offset and length but leaves Position alone, so the rewind has
    // to follow before anything is read.
    AttachArticle(cursor, ref.group, ref.offset);
    RewindArticle(cursor);
    return cursor;
  }
  static std::string Line(ArticleCursor& cursor) {
    // The preset text shows up in a comparison if a read fails to replace the string, which
    // matters most for empty lines.
    std::string line = "stale";
    ReadArticleLine(cursor, line);
    return line;
  }

  fixtures::FixtureGroup group;
};

TEST_F(ArticleCursorTest, LinesComeBackWithoutTheirLineEnds) {
  const std::string long_line(300, 'x');
  const std::string text = Lines({"TITRE  : T", "", long_line, "\x82t\xE9"}) + "a\rbc\r\n";
  const ArticleRef ref = AddArticle(text);
  // A second article directly behind the first would show up in the results if a read ran past the
  // first one's length.
  AddArticle(Lines({"next article"}));
  ArticleCursor cursor = Open(ref);
  EXPECT_EQ(cursor.Length, static_cast<int32_t>(text.size()));

  struct Step { std::string line; int32_t position_after; };
  const Step steps[] = {
      {"TITRE  : T", 12},
      {"", 14},                     // an empty line advances by its CR LF alone
      {std::string(255, 'x'), 316}, // 300 characters: 255 kept, all consumed
      {"\x82t\xE9", 321},
      {"a", 324},                   // a CR before 'b': the 'b' goes with it
      {"c", 327},
  };
  for (const Step& step : steps) {
    EXPECT_FALSE(ArticleAtEnd(cursor));
    EXPECT_EQ(Line(cursor), step.line);
    EXPECT_EQ(cursor.Position, step.position_after);
  }
  EXPECT_EQ(cursor.Position, cursor.Length);
  EXPECT_TRUE(ArticleAtEnd(cursor));
}

TEST_F(ArticleCursorTest, AttachCopiesTheLittleEndianLengthAndKeepsThePosition) {
  const ArticleRef empty = AddArticle("", 0);
  const ArticleRef negative = AddArticle("", -2);
  // Four different bytes make the order visible: read the other way round, the field would give
  // 0x04030201.
  const ArticleRef big = AddArticle("ab", 0x01020304);
  ArticleCursor cursor = Open(empty);
  EXPECT_EQ(cursor.Length, 0);
  EXPECT_TRUE(ArticleAtEnd(cursor));  // a length of 0 is at its end at once

  cursor.Position = 1234;
  AttachArticle(cursor, big.group, big.offset);
  EXPECT_EQ(cursor.Segment, big.group);
  EXPECT_EQ(cursor.Offset, big.offset);
  EXPECT_EQ(cursor.Length, 0x01020304);
  EXPECT_EQ(cursor.Position, 1234);

  AttachArticle(cursor, negative.group, negative.offset);
  EXPECT_EQ(cursor.Length, -2);
  RewindArticle(cursor);
  EXPECT_TRUE(ArticleAtEnd(cursor));  // signed: 0 >= -2
}

TEST_F(ArticleCursorTest, ReadsOutsideTheArticleYieldZeroAndTouchNothingBeyondIt) {
  const ArticleRef first = AddArticle("abc\r");             // a final CR with no LF after it
  const ArticleRef unended = AddArticle("no line end");      // no CR at all
  const ArticleRef overlong = AddArticle("xy", 1000);        // claims more than the group holds
  ArticleCursor cursor = Open(first);
  EXPECT_EQ(Line(cursor), "abc");
  // The line end counts as two bytes even when the LF is absent: 3 characters + 2 = 5, in a text
  // of 4.
  EXPECT_EQ(cursor.Position, 5);  // overshot by one, and still the end
  EXPECT_TRUE(ArticleAtEnd(cursor));
  std::array<uint8_t, 6> bytes;
  bytes.fill(0xEE);
  cursor.Position = 1;
  ReadArticleBytes(cursor, bytes.data(), 6);  // 'b', 'c', CR, then past the end
  EXPECT_EQ(bytes, (std::array<uint8_t, 6>{'b', 'c', 13, 0, 0, 0}));
  // Position advances by the six bytes asked for, 1 + 6 = 7, not by the three that existed.
  EXPECT_EQ(cursor.Position, 7);

  cursor = Open(unended);
  EXPECT_EQ(Line(cursor), "no line end");  // the line stops at the end of the text
  // 11 characters plus the two bytes of a line end that is not there. Each further empty line adds
  // two again, hence 15 below.
  EXPECT_EQ(cursor.Position, 13);
  EXPECT_TRUE(ArticleAtEnd(cursor));
  EXPECT_EQ(Line(cursor), "");  // and every further line is empty
  EXPECT_EQ(cursor.Position, 15);

  cursor.Position = -3;  // before the text: nothing there either
  bytes.fill(0xEE);
  ReadArticleBytes(cursor, bytes.data(), 4);
  // Positions -3, -2 and -1 give zeros and position 0 gives 'n'. The last two bytes were not asked
  // for and keep their fill.
  EXPECT_EQ(bytes, (std::array<uint8_t, 6>{0, 0, 0, 'n', 0xEE, 0xEE}));

  cursor = Open(overlong);
  std::string line;
  while (!ArticleAtEnd(cursor)) ReadArticleLine(cursor, line);  // stops at the group's end
  EXPECT_EQ(cursor.Position, 1000);
}

TEST_F(ArticleCursorTest, ByteCountsUseTheirLowSixteenBitsAndPositionsWrap) {
  const ArticleRef ref = AddArticle("0123456789");
  ArticleCursor cursor = Open(ref);
  std::array<uint8_t, 4> bytes;
  bytes.fill(0xEE);
  // 0x10003 has 3 in its low sixteen bits, so three bytes are stored, yet Position moves by the
  // full count.
  ReadArticleBytes(cursor, bytes.data(), 0x10003);
  EXPECT_EQ(bytes, (std::array<uint8_t, 4>{'0', '1', '2', 0xEE}));
  EXPECT_EQ(cursor.Position, 0x10003);
  cursor.Position = INT32_MAX;
  ReadArticleBytes(cursor, bytes.data(), 1);
  EXPECT_EQ(cursor.Position, INT32_MIN);
  // The wrapped position is negative, and the signed comparison puts it before the length of 10.
  EXPECT_FALSE(ArticleAtEnd(cursor));
}

TEST_F(ArticleCursorTest, ALengthFieldThatLeavesTheGroupReadsAsEmpty) {
  AddArticle("abc");
  ArticleCursor cursor;
  cursor.Position = 0;
  const auto size = static_cast<uint16_t>(fixtures::GroupBytes().size());
  // The four-byte length field starts two bytes before the end, at the end, and at 0xFFFE, where
  // offset + 4 would wrap to 2 in sixteen bits.
  for (uint16_t offset : {static_cast<uint16_t>(size - 2), size, uint16_t{0xFFFE}}) {
    AttachArticle(cursor, fixtures::kFixtureGroup, offset);
    EXPECT_EQ(cursor.Length, 0) << offset;
    EXPECT_TRUE(ArticleAtEnd(cursor));
  }
  AttachArticle(cursor, 0x4242, 0);  // no such group
  EXPECT_EQ(cursor.Length, 0);
}

TEST(BuiltInArticles, ReadLineByLineGiveTheirStoredLines) {
  // Entry 0 is a filler, so that an article's number is its index.
  const int stored_lines[14] = {0, 208, 305, 246, 225, 227, 101, 92, 50, 47, 26, 18, 19, 26};
  for (int number = 1; number <= 13; ++number) {
    SCOPED_TRACE("article " + std::to_string(number));
    const ArticleRef ref = ArticleRefOf(number);
    ArticleCursor cursor;
    AttachArticle(cursor, ref.group, ref.offset);
    RewindArticle(cursor);
    std::vector<std::string> lines;
    while (!ArticleAtEnd(cursor)) {
      lines.emplace_back();
      ReadArticleLine(cursor, lines.back());
    }
    // No overshoot here: the last line of each of these articles ends in a full CR LF.
    EXPECT_EQ(cursor.Position, cursor.Length);
    ASSERT_EQ(static_cast<int>(lines.size()), stored_lines[number]);
    EXPECT_EQ(lines, fixtures::StoredLines(number));
    EXPECT_EQ(lines[0].rfind("TITRE  : ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("AUTEUR : ", 0), 0u);
    EXPECT_EQ(lines[2], "");
  }
}

}  // namespace
