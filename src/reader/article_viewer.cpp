// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* The viewer reads the whole article into its LineBuffer once, then moves the
 * band of text rows 9 to 24 one row at a time through the video BIOS scroll and
 * writes only the line that enters. Page moves, Home and End take one step per
 * vertical retrace, so the text glides; Up and Down move at once.
 */
#include "reader/article_viewer.h"

#include <algorithm>

#include "content/screens.h"
#include "platform/pc.h"
#include "reader/article_cursor.h"
#include "services/console.h"
#include "services/key_names.h"
#include "services/palette.h"
#include "services/text_colours.h"
#include "services/text_mode.h"

namespace {

constexpr int kLineChars = kLineBufferLineBytes - 1;  // 80
constexpr size_t kHeaderLabelChars = 9;               // "TITRE  : ", "AUTEUR : "
constexpr int kFirstTextLine = 3;                     // lines 1 and 2 stay empty
constexpr int kFirstTextRow = 9;
constexpr int kLastTextRow = 24;
constexpr int kVisibleLines = kLastTextRow - kFirstTextRow + 1;  // 16
constexpr int kBelowTop = kVisibleLines - 1;  // 15: from the top visible line to the last
constexpr int kPageLines = 16;
// A whole page forward leaves a full view only while TopLine + 30 < LineCount.
constexpr int kPageForwardRoom = kPageLines + kBelowTop - 1;
constexpr int kHeaderRow = 7;
constexpr int kTitleColumn = 7;
constexpr int kAuthorColumn = 47;
constexpr int kIndicatorColumn = 72;

const KeyName kEscape(1, '\x1B');

// One ShowArticle call: everything lives as long as the call.
struct View {
  uint8_t* lines = nullptr;  // the LineBuffer, kLineBufferLines x kLineBufferLineBytes
  int16_t line_count = 0;    // the last filled line
  int16_t top_line = 1;      // the line shown on row 9
};

uint8_t* LineAt(const View& view, int n) {
  return view.lines + static_cast<ptrdiff_t>(n - 1) * kLineBufferLineBytes;
}

void StoreLine(View& view, int n, const std::string& text) {
  uint8_t* line = LineAt(view, n);
  const size_t length = std::min<size_t>(text.size(), kLineChars);
  line[0] = static_cast<uint8_t>(length);
  std::copy_n(text.begin(), length, line + 1);
}

void PutLine(const View& view, int n) {
  const uint8_t* line = LineAt(view, n);
  PutText(std::string(reinterpret_cast<const char*>(line + 1), line[0]));
}

// A header line without its 9-character label, trimmed of blanks.
std::string HeaderField(ArticleCursor& cursor) {
  std::string line;
  ReadArticleLine(cursor, line);
  line.erase(0, std::min(kHeaderLabelChars, line.size()));
  return TrimChar(line, " ");
}

// Fills the LineBuffer from the body: its first non-empty line goes to line 3 and
// the rest follow. An empty body leaves line 3 empty; text past the last of the
// 500 lines is not shown.
void FillLines(View& view, ArticleCursor& cursor) {
  std::string line;
  while (line.empty() && !ArticleAtEnd(cursor)) ReadArticleLine(cursor, line);
  for (int n = 1; n <= kLineBufferLines; ++n) LineAt(view, n)[0] = 0;
  StoreLine(view, kFirstTextLine, line);
  int n = kFirstTextLine;
  while (!ArticleAtEnd(cursor) && n < kLineBufferLines) {
    ++n;
    ReadArticleLine(cursor, line);
    StoreLine(view, n, line);
  }
  view.line_count = static_cast<int16_t>(n);
  view.top_line = 1;
}

void DrawViewport(const View& view) {
  SetBackground(kBlack);
  SetForeground(kLightGrey);
  for (int i = 1; i <= kVisibleLines; ++i) {
    MoveCursor(1, kFirstTextRow - 1 + i);
    PutLine(view, view.top_line + i - 1);
  }
}

void ScrollText(ScrollDirection direction) {
  ScrollBand(direction, 1, kFirstTextRow - 1, 0, kLastTextRow - 1, pc::kTextColumns - 1, 0);
}

void StepBack(View& view, bool glide) {
  --view.top_line;
  if (glide) WaitRetrace();
  ScrollText(ScrollDirection::kDown);
  MoveCursor(1, kFirstTextRow);
  PutLine(view, view.top_line);
}

void StepForward(View& view, bool glide) {
  ++view.top_line;
  if (glide) WaitRetrace();
  ScrollText(ScrollDirection::kUp);
  MoveCursor(1, kLastTextRow);
  PutLine(view, view.top_line + kBelowTop);
}

// "[ last/count]": the brackets light grey, the numbers white, the slash dark grey.
void DrawIndicator(const View& view) {
  MoveCursor(kIndicatorColumn, kHeaderRow);
  SetForeground(kLightGrey);
  PutChar('[');
  SetForeground(kWhite);
  PutNumber(std::min<int>(view.top_line + kBelowTop, view.line_count), 3);
  SetForeground(kDarkGrey);
  PutChar('/');
  SetForeground(kWhite);
  PutNumber(view.line_count, 3);
  SetForeground(kLightGrey);
  PutChar(']');
}

// One key, through the nine tests in their order; each sees the key as the
// tests before it left it, so a PgUp or PgDn too short for a page becomes Home
// or End, and a page move empties the key so that nothing after it acts.
void HandleKey(View& view, KeyName& key, bool& done) {
  if (key == kEscape) done = true;
  if (key == "UP" && view.top_line > 1) StepBack(view, false);
  if (key == "DOWN" && view.top_line + kBelowTop < view.line_count) StepForward(view, false);
  if (key == "PGUP" && view.top_line - kPageLines >= 1) {
    key.clear();
    for (int counter = 1; counter <= kPageLines; ++counter) StepBack(view, true);
  }
  if (key == "PGUP" && view.top_line - kPageLines < 1) key = "HOME";
  if (key == "PGDN" && view.top_line + kPageForwardRoom >= view.line_count) key = "END";
  if (key == "END") {
    const int target = view.line_count - kBelowTop;
    if (view.top_line + 1 <= target) {
      while (view.top_line != target) StepForward(view, true);
    }
  }
  if (key == "HOME" && view.top_line - 1 >= 1) {
    while (view.top_line != 1) StepBack(view, true);
  }
  if (key == "PGDN" && view.top_line + kPageForwardRoom < view.line_count) {
    key.clear();
    for (int counter = 1; counter <= kPageLines; ++counter) StepForward(view, true);
  }
}

}  // namespace

std::string TrimChar(const std::string& text, const std::string& trim) {
  std::string work = text;
  if (!trim.empty()) {
    while (!work.empty() && std::string(1, work.back()) == trim) work.pop_back();
  }
  while (!work.empty() && std::string(1, work.front()) == trim) work.erase(0, 1);
  return work;
}

void ShowArticle(ArticleRef ref) {
  bool done = false;
  View view;
  view.lines = static_cast<uint8_t*>(pc::GetMem(kLineBufferBytes));
  if (view.lines == nullptr) pc::Terminate(kHeapOverflowStatus);  // run-time error 203

  ArticleCursor cursor;
  AttachArticle(cursor, ref.group, ref.offset);
  RewindArticle(cursor);
  const std::string title = HeaderField(cursor);
  const std::string author = HeaderField(cursor);
  std::string line;
  ReadArticleLine(cursor, line);  // line 3, whatever it holds
  SetBackground(kBlack);
  SetForeground(kWhite);
  FillLines(view, cursor);

  CopyToTextPage(ArticleFrameScreen + kTextScreenHeaderBytes);
  MoveCursor(kTitleColumn, kHeaderRow);
  PutText(title);
  MoveCursor(kAuthorColumn, kHeaderRow);
  PutText(author);
  DrawViewport(view);

  while (!done) {
    DrawIndicator(view);
    KeyName key = ReadKeyName();
    HandleKey(view, key, done);
  }
  pc::FreeMem(view.lines, kLineBufferBytes);
}
