// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "reader/article_viewer.h"

#include <cstdio>
#include <functional>

#include "content/screens.h"
#include "platform/host.h"
#include "reader_fixtures.h"
#include "services/console.h"
#include "test_host.h"

namespace {

using fixtures::AddArticle;
using fixtures::ArticleText;
using fixtures::NumberedBody;

// Drives the article viewer with scripted keys and checks what stands on the emulated text screen.
// Browse installs a callback on KeyScriptHost that runs at each wait for a key: it records the
// visible top line, the retrace waits and the indicator, then pushes the next keys, and Escape
// once they run out. ExpectedLines works out the viewer's line buffer independently, and
// ShownTopLine matches it against rows 9 to 24. The keys are pairs of character and scan code,
// with character 0 for the cursor keys.
constexpr pc::Key kEsc{27, 1}, kUp{0, 0x48}, kDown{0, 0x50}, kPgUp{0, 0x49}, kPgDn{0, 0x51},
    kHome{0, 0x47}, kEnd{0, 0x4F}, kLeft{0, 0x4B};

// A host that, each time the viewer waits for a key, lets the test look at the
// screen and type the next keys.
class KeyScriptHost : public TestHost {
 public:
  // When this is set, the base class's wait is not called, so the callback has to push a key
  // itself. When it is empty, waiting works as in TestHost.
  std::function<void()> on_wait;
  void WaitForKey(uint64_t next_tick_us) override {
    if (on_wait) {
      on_wait();
    } else {
      TestHost::WaitForKey(next_tick_us);
    }
  }
};

// What the viewer should show: LineBuffer lines 1 and 2 empty, then the body from
// its first non-empty line, each cut to 80 characters, up to 500 lines in all.
std::vector<std::string> ExpectedLines(const std::vector<std::string>& body) {
  std::vector<std::string> lines{"", "", ""};  // index 0 unused
  size_t first = 0;
  while (first < body.size() && body[first].empty()) ++first;
  for (size_t i = first; i < body.size() && lines.size() <= 500; ++i) lines.push_back(body[i].substr(0, 80));
  if (lines.size() == 3) lines.push_back("");  // an empty body still fills line 3
  return lines;
}

class ArticleViewerTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The script host is attached after the base set-up and before InitConsole, so the console
    // starts with it in place.
    pc::AttachHost(&script);
    InitConsole();
  }

  // Row `row` shows `text` in light grey on black from column 1, blank after it.
  static ::testing::AssertionResult RowShows(int row, const std::string& text) {
    for (int column = 1; column <= 80; ++column) {
      const size_t i = static_cast<size_t>(column - 1);
      // Inside the text both character and attribute must match. Past it a space or a 0 counts as
      // blank, and the attribute is not compared.
      if (i < text.size()) {
        if (Char(column, row) != static_cast<uint8_t>(text[i]) || Attr(column, row) != 0x07) {
          return ::testing::AssertionFailure() << "row " << row << " column " << column << " for \"" << text << "\"";
        }
      } else if (Char(column, row) != ' ' && Char(column, row) != 0) {
        return ::testing::AssertionFailure() << "row " << row << " column " << column << " not blank";
      }
    }
    return ::testing::AssertionSuccess();
  }

  // The top line whose sixteen lines rows 9 to 24 show exactly; 0 when none fits.
  static int ShownTopLine(const std::vector<std::string>& lines) {
    // Entry 0 is unused, so the number of lines is one less than the size.
    const int count = static_cast<int>(lines.size()) - 1;
    // The last possible top puts the final line on row 24: with 46 lines that is 31. Texts of 16
    // lines or fewer have only top 1.
    for (int top = 1; top <= std::max(1, count - 15); ++top) {
      bool all = true;
      for (int i = 0; i < 16 && all; ++i) {
        const int n = top + i;
        // Rows past the last line must be blank, so text left over from an earlier view makes the
        // match fail.
        all = RowShows(9 + i, n <= count ? lines[static_cast<size_t>(n)] : "");
      }
      // The lowest fitting top wins, so the answer is only definite for texts whose screens
      // differ, as numbered lines do.
      if (all) return top;
    }
    return 0;
  }

  // Reads the nine cells of row 7 from column 72, such as "[ 16/205]".
  static std::string Indicator() {
    std::string text;
    for (int column = 72; column <= 80; ++column) text += static_cast<char>(Char(column, 7));
    return text;
  }

  // Shows `ref`; at each wait for a key records (top line, retrace waits since
  // the last key) and types the next group of keys, then Escape.
  struct Seen { int top; int retraces; std::string indicator; };
  std::vector<Seen> Browse(ArticleRef ref, const std::vector<std::string>& lines,
                           const std::vector<std::vector<pc::Key>>& key_groups) {
    std::vector<Seen> seen;
    size_t next = 0;
    // Length of the host's trace at the previous wait. Counting from here gives the retraces of
    // the latest keys alone, not of the whole run.
    size_t trace_mark = 0;
    script.on_wait = [&] {
      int retraces = 0;
      for (size_t i = trace_mark; i < script.trace.size(); ++i) retraces += script.trace[i] == "vsync";
      trace_mark = script.trace.size();
      // The view is recorded before new keys are pushed, so entry 0 is the opening screen and
      // entry i + 1 the result of key group i.
      seen.push_back({ShownTopLine(lines), retraces, Indicator()});
      if (next < key_groups.size()) {
        for (pc::Key k : key_groups[next++]) pc::PushKey(k);
      } else {
        pc::PushKey(kEsc);
      }
    };
    ShowArticle(ref);
    // The callback holds references to this function's locals, so it must be removed before they
    // go out of scope.
    script.on_wait = nullptr;
    return seen;
  }

  KeyScriptHost script;
  fixtures::FixtureGroup group;
};

TEST(TrimCharTest, RemovesOneCharacterFromBothEndsTrailingFirst) {
  struct Case { const char* text; const char* trim; const char* want; };
  // An empty or two-character `trim` leaves the text as it is. The literal "\xFF" "a\xFF" is split
  // because a hex escape would otherwise take the 'a' as a further digit.
  const Case cases[] = {
      {"  Le titre  ", " ", "Le titre"}, {"xxaxbxx", "x", "axb"}, {"   ", " ", ""},
      {"", " ", ""},                     {"  a ", "", "  a "},   {" a ", "  ", " a "},
      {"\xFF" "a\xFF", "\xFF", "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimChar(c.text, c.trim), c.want) << '"' << c.text << '"';
}

TEST_F(ArticleViewerTest, OpensOnTheFrameWithHeaderIndicatorAndFirstSixteenLines) {
  // The buffer's two empty lines come before the 203 body lines, which makes 205. The three blank
  // lines in the source do not count.
  const std::vector<std::string> body = NumberedBody(203);  // LineCount 205
  const ArticleRef ref = AddArticle(ArticleText("  Le titre ", "Moi  ", 3, body));
  const auto lines = ExpectedLines(body);
  const std::vector<Seen> seen = Browse(ref, lines, {});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].top, 1);
  // Rows 9 and 10 show the two empty buffer lines, so the body's first line appears on row 11.
  EXPECT_TRUE(RowShows(9, "") && RowShows(10, "") && RowShows(11, "line 1"));

  // Row 7: title and author in white, the indicator in its three colours, the
  // rest of the screen as the frame has it.
  const uint8_t* frame = ArticleFrameScreen + kTextScreenHeaderBytes;
  const std::string header_text = "Le titre";
  const std::string indicator = "[ 16/205]";
  const uint8_t indicator_attrs[9] = {0x07, 0x0F, 0x0F, 0x0F, 0x08, 0x0F, 0x0F, 0x0F, 0x07};
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // Each cell is a character byte followed by an attribute byte. Row 7, column 7 is cell 486,
      // at byte 972.
      const int cell = ((row - 1) * 80 + column - 1) * 2;
      uint8_t want_char = frame[cell], want_attr = frame[cell + 1];
      if (row >= 9 && row <= 24) continue;  // checked line by line
      // The title was stored with blanks around it. Finding it at column 7 with just eight
      // characters shows that it was trimmed before being written.
      if (row == 7 && column >= 7 && column < 7 + 8) {
        want_char = static_cast<uint8_t>(header_text[static_cast<size_t>(column - 7)]);
        want_attr = 0x0F;
      } else if (row == 7 && column >= 47 && column < 47 + 3) {
        want_char = static_cast<uint8_t>(std::string("Moi")[static_cast<size_t>(column - 47)]);
        want_attr = 0x0F;
      } else if (row == 7 && column >= 72) {
        want_char = static_cast<uint8_t>(indicator[static_cast<size_t>(column - 72)]);
        want_attr = indicator_attrs[column - 72];
      }
      ASSERT_EQ(Char(column, row), want_char) << column << "," << row;
      ASSERT_EQ(Attr(column, row), want_attr) << column << "," << row;
    }
  }
  EXPECT_EQ(TextAttribute, 0x07);  // light grey on black when it returns
}

// Each group of keys is typed while the viewer waits; after it the view must
// stand at `top` with exactly `retraces` retrace waits on the way.
TEST_F(ArticleViewerTest, KeysMoveTheViewAsFarAndAsSmoothlyAsTheyShould) {
  // A null `indicator` means that the text is not compared for that move.
  struct Move { pc::Key key; int top; int retraces; const char* indicator; };
  struct Case { int line_count; std::vector<Move> moves; };
  // Pages and jumps cost one retrace per line moved, single steps none. With 46 lines the last top
  // is 31, so the second page down goes from 17 to 31 in 14 retraces instead of 16. The
  // indicator's first figure is top + 15, but at most the line count: 17 + 15 = 32.
  const Case cases[] = {
      {11, {{kPgUp, 1, 0, "[ 11/ 11]"}, {kPgDn, 1, 0, nullptr}, {kDown, 1, 0, nullptr},
            {kUp, 1, 0, nullptr}, {kHome, 1, 0, nullptr}, {kEnd, 1, 0, "[ 11/ 11]"}}},
      {16, {{kDown, 1, 0, "[ 16/ 16]"}, {kPgDn, 1, 0, nullptr}, {kEnd, 1, 0, nullptr}}},
      {17, {{kDown, 2, 0, "[ 17/ 17]"}, {kDown, 2, 0, nullptr}, {kUp, 1, 0, "[ 16/ 17]"},
            {kPgDn, 2, 1, nullptr}, {kPgUp, 1, 1, nullptr}}},
      {31, {{kPgDn, 16, 15, "[ 31/ 31]"}, {kPgUp, 1, 15, nullptr}}},
      {32, {{kPgDn, 17, 16, "[ 32/ 32]"}, {kPgUp, 1, 16, "[ 16/ 32]"}}},
      {46, {{kUp, 1, 0, "[ 16/ 46]"}, {kPgDn, 17, 16, "[ 32/ 46]"}, {kPgDn, 31, 14, "[ 46/ 46]"},
            {kDown, 31, 0, nullptr}, {kPgUp, 15, 16, "[ 30/ 46]"}, {kDown, 16, 0, nullptr},
            {kPgUp, 1, 15, nullptr}, {kEnd, 31, 30, nullptr}, {kHome, 1, 30, nullptr},
            {kLeft, 1, 0, nullptr}, {kDown, 2, 0, "[ 17/ 46]"}, {kPgUp, 1, 1, nullptr}}},
      {205, {{kEnd, 190, 189, "[205/205]"}, {kPgUp, 174, 16, nullptr}, {kUp, 173, 0, nullptr},
             {kHome, 1, 172, "[ 16/205]"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("LineCount " + std::to_string(c.line_count));
    // Emptying the group leaves each case's article alone in it, independent of the cases before.
    fixtures::GroupBytes().clear();
    // Two lines fewer than the wanted count, because the viewer puts two empty ones in front.
    const std::vector<std::string> body = NumberedBody(c.line_count - 2);
    const ArticleRef ref = AddArticle(ArticleText("T", "A", 2, body));
    std::vector<std::vector<pc::Key>> keys;
    // One key per group gives every move its own wait, and so its own record.
    for (const Move& m : c.moves) keys.push_back({m.key});
    const std::vector<Seen> seen = Browse(ref, ExpectedLines(body), keys);
    // One record more than there are moves: the opening view comes first. The assertion also
    // protects the indexing below.
    ASSERT_EQ(seen.size(), c.moves.size() + 1);
    for (size_t i = 0; i < c.moves.size(); ++i) {
      SCOPED_TRACE("move " + std::to_string(i + 1));
      EXPECT_EQ(seen[i + 1].top, c.moves[i].top);
      EXPECT_EQ(seen[i + 1].retraces, c.moves[i].retraces);
      if (c.moves[i].indicator != nullptr) {
        EXPECT_EQ(seen[i + 1].indicator, c.moves[i].indicator);
      }
    }
  }
}

TEST_F(ArticleViewerTest, KeysTypedDuringAGlideWaitAndAreHandledOnePerPass) {
  const std::vector<std::string> body = NumberedBody(60);
  const ArticleRef ref = AddArticle(ArticleText("T", "A", 1, body));
  // All four keys are pushed at a single wait, so three of them are already queued while the first
  // page is still gliding.
  const std::vector<Seen> seen = Browse(ref, ExpectedLines(body), {{kPgDn, kDown, kDown, kPgDn}});
  ASSERT_EQ(seen.size(), 2u);
  // From top 1 a page leads to 17, two steps to 19 and another page to 35. The 62 lines allow tops
  // up to 47, so no move is cut short.
  EXPECT_EQ(seen[1].top, 17 + 2 + 16);
  // The keys are taken one after another, each after the glide before it ended.
  std::vector<std::string> order;
  for (const std::string& e : script.trace) {
    // Consecutive retraces are folded into one "vsync xN" entry. The prefix "vsync x" is 7
    // characters long, so substr(7) is the count so far.
    if (e == "vsync" && !order.empty() && order.back().rfind("vsync", 0) == 0) {
      order.back() = "vsync x" + std::to_string(std::stoi(order.back().substr(7)) + 1);
    } else if (e == "vsync") {
      order.push_back("vsync x1");
    } else if (e.rfind("key", 0) == 0) {
      order.push_back(e);
    }
  }
  // Scan code 81 is Page Down and 80 is Down. The two steps stand side by side because neither
  // waits for a retrace.
  EXPECT_EQ(order, (std::vector<std::string>{"key 0 81", "vsync x16", "key 0 80", "key 0 80", "key 0 81",
                                             "vsync x16", "key 27 1"}));
}

TEST_F(ArticleViewerTest, ScrollingTouchesOnlyRowsNineToTwentyFour) {
  const std::vector<std::string> body = NumberedBody(100);
  const ArticleRef ref = AddArticle(ArticleText("T", "A", 1, body));
  // Every cell outside the text band, but for the indicator, which changes.
  auto outside = [] {
    std::vector<uint8_t> cells;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        if ((row >= 9 && row <= 24) || (row == 7 && column >= 72)) continue;
        cells.push_back(Char(column, row));
        cells.push_back(Attr(column, row));
      }
    }
    return cells;
  };
  std::vector<std::vector<uint8_t>> after;
  int waits = 0;
  script.on_wait = [&] {
    after.push_back(outside());
    // One key per wait, covering every kind of scrolling in both directions. Escape must stay
    // last, since it ends the viewer before `waits` can run past the array.
    const pc::Key keys[] = {kPgDn, kDown, kEnd, kUp, kPgUp, kHome, kEsc};
    pc::PushKey(keys[waits++]);
  };
  ShowArticle(ref);
  ASSERT_EQ(after.size(), 7u);
  // The first snapshot dates from before any scrolling and serves as the reference for the other
  // six.
  for (const auto& cells : after) EXPECT_EQ(cells, after[0]);
}

TEST_F(ArticleViewerTest, ArticlesTooLongOrWithoutABodyStayInsideTheBuffer) {
  struct Case { const char* what; std::string text; int line_count; std::vector<std::string> body; };
  // More lines than the buffer takes: two empty lines and the first 498 of these make 500. The
  // 120-character line covers the cut at 80 columns.
  std::vector<std::string> long_lines = NumberedBody(600);
  long_lines[0] = std::string(120, 'w');
  const Case cases[] = {
      {"600 lines", ArticleText("T", "A", 1, long_lines), 500, long_lines},
      {"header only", ArticleText("T", "A", 4, {}), 3, {}},
      {"two lines", fixtures::Lines({"TITRE  : T", "AUTEUR : A"}), 3, {}},
      {"nothing", "", 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixtures::GroupBytes().clear();
    const ArticleRef ref = AddArticle(c.text);
    // This article follows directly in the group, so reading beyond the short or empty text before
    // it would put "never shown" on the screen.
    AddArticle(fixtures::Lines({"TITRE  : not this one", "", "", "never shown"}));
    const auto lines = ExpectedLines(c.body);
    // Checks the expectation itself against the hand-written count before the viewer is measured
    // by it.
    ASSERT_EQ(static_cast<int>(lines.size()) - 1, c.line_count);
    const std::vector<Seen> seen = Browse(ref, lines, {{kEnd}, {kPgUp}, {kHome}});
    const int last_top = std::max(1, c.line_count - 15);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].top, last_top);
    EXPECT_EQ(seen[3].top, 1);
    const std::string count = std::to_string(c.line_count);
    // Skips "[", the three-character first figure and "/", leaving the total padded to three
    // places, such as "500]" or "  3]".
    EXPECT_EQ(seen[1].indicator.substr(5), std::string(3 - count.size(), ' ') + count + "]");
  }
}

TEST_F(ArticleViewerTest, TheLineBufferIsGivenBackAfterEveryArticle) {
  const ArticleRef ref = AddArticle(ArticleText("T", "A", 1, NumberedBody(20)));
  // A buffer kept by one article would leave no room for the next, so the second and third rounds
  // depend on the release.
  pc::SetHeapLimit(kLineBufferBytes);  // room for exactly one buffer at a time
  for (int i = 0; i < 3; ++i) Browse(ref, ExpectedLines(NumberedBody(20)), {});
  // Covers the last round too: the whole limit must be available again after the viewer has
  // returned.
  void* block = pc::GetMem(kLineBufferBytes);
  EXPECT_NE(block, nullptr);
  pc::FreeMem(block, kLineBufferBytes);
}

// Every built-in article, at the top, at the end, a page back and home again,
// shows its stored lines in the order they are stored.
TEST_F(ArticleViewerTest, EveryBuiltInArticleShowsItsStoredText) {
  const int line_counts[14] = {0, 205, 302, 239, 222, 221, 96, 87, 46, 40, 24, 11, 16, 22};
  for (int number = 1; number <= 13; ++number) {
    SCOPED_TRACE("article " + std::to_string(number));
    std::vector<std::string> stored = fixtures::StoredLines(number);
    // The prefixes "TITRE  : " and "AUTEUR : " are both nine characters long.
    const std::string title = TrimChar(stored[0].substr(9), " ");
    const std::string author = TrimChar(stored[1].substr(9), " ");
    // The two header lines are left out here, and ExpectedLines drops the empty lines after them.
    const auto lines = ExpectedLines(std::vector<std::string>(stored.begin() + 2, stored.end()));
    const int count = static_cast<int>(lines.size()) - 1;
    ASSERT_EQ(count, line_counts[number]);
    const std::vector<Seen> seen = Browse(ArticleRefOf(number), lines, {{kEnd}, {kPgUp}, {kHome}});
    ASSERT_EQ(seen.size(), 4u);
    const int end_top = std::max(1, count - 15);
    EXPECT_EQ(seen[0].top, 1);
    EXPECT_EQ(seen[1].top, end_top);
    // End glides over every line in between: article 1 has 205 lines, so it goes from top 1 to 190
    // in 189 retraces.
    EXPECT_EQ(seen[1].retraces, end_top - 1);
    // A page back is 16 lines, stopped at the top: 190 leads to 174, while an article of 24 lines
    // goes from 9 to 1.
    EXPECT_EQ(seen[2].top, std::max(1, end_top - 16));
    EXPECT_EQ(seen[3].top, 1);
    char indicator[32];
    std::snprintf(indicator, sizeof indicator, "[%3d/%3d]", std::min(16, count), count);
    EXPECT_EQ(seen[3].indicator, indicator);
    auto header_at = [](int column, size_t length) {
      std::string text;
      for (size_t i = 0; i < length; ++i) text += static_cast<char>(Char(column + static_cast<int>(i), 7));
      return text;
    };
    EXPECT_EQ(header_at(7, title.size()), title);
    EXPECT_EQ(header_at(47, author.size()), author);
  }
}

TEST_F(ArticleViewerTest, AHeapWithoutRoomEndsTheProgramWithStatus203) {
  const ArticleRef ref = AddArticle(ArticleText("T", "A", 1, NumberedBody(20)));
  // The block runs in a child process, so the lowered heap limit and the exit do not reach the
  // other tests. Escape is queued so that a viewer that did open would return and reach _Exit(0),
  // which fails the test instead of hanging it.
  EXPECT_EXIT(
      {
        pc::SetHeapLimit(kLineBufferBytes - 1);
        pc::PushKey(kEsc);
        ShowArticle(ref);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(203), "");
}

}  // namespace
