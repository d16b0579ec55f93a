// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/web/screen_text.h"

#include <algorithm>
#include <string_view>

#include "content/articles.h"
#include "frontends/common/screen_rows.h"
#include "reader/article_cursor.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace {

// Where the viewer writes on its frame (0-based): the header row with the
// title (after the frame's own label), the author and the "[ last/count]" indicator.
constexpr int kHeaderRow = 6;
constexpr int kTitleColumn = 6;
constexpr int kAuthorColumn = 46;
constexpr int kIndicatorColumn = 71;
constexpr size_t kHeaderLabelChars = 9;  // "TITRE  : ", "AUTEUR : "
constexpr size_t kLineChars = 80;        // a line of the viewer's buffer
constexpr int kBufferLines = 500;
constexpr int kFirstTextLine = 3;
constexpr int kArticles = 13;

uint8_t CharAt(const pc::Screen& screen, int row, int column) {
  return screen.text[(row * pc::kTextColumns + column) * 2];
}

std::string Utf8(std::string_view cp437) {
  std::string out;
  for (const char c : cp437) out += EncodeUtf8(Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

bool Blank(uint8_t c) { return c == ' ' || c == 0; }

// Whether the header row shows `title` where the viewer writes it: its
// characters, then a blank (or the author's place, which a long title runs into).
bool ShowsTitle(const pc::Screen& screen, const std::string& title) {
  if (title.empty() || title.size() > static_cast<size_t>(kAuthorColumn - kTitleColumn)) return false;
  for (size_t i = 0; i < title.size(); ++i) {
    if (CharAt(screen, kHeaderRow, kTitleColumn + static_cast<int>(i)) != static_cast<uint8_t>(title[i])) return false;
  }
  const int after = kTitleColumn + static_cast<int>(title.size());
  return after >= kAuthorColumn || Blank(CharAt(screen, kHeaderRow, after));
}

// "[nnn/nnn]" at the indicator's place: the viewer is on the screen.
bool ShowsIndicator(const pc::Screen& screen) {
  auto at = [&](int i) { return CharAt(screen, kHeaderRow, kIndicatorColumn + i); };
  if (at(0) != '[' || at(4) != '/' || at(8) != ']') return false;
  for (const int i : {1, 2, 3, 5, 6, 7}) {
    if (at(i) != ' ' && (at(i) < '0' || at(i) > '9')) return false;
  }
  return true;
}

// A header line without its label, trimmed of blanks (as the viewer shows it).
std::string HeaderField(ArticleCursor& cursor) {
  std::string line;
  ReadArticleLine(cursor, line);
  line.erase(0, std::min(kHeaderLabelChars, line.size()));
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// The body as the viewer fills its buffer: from the first line that is not
// empty, each cut to the viewer's width.
void AppendBody(ArticleCursor& cursor, std::string& out) {
  std::string line;
  ReadArticleLine(cursor, line);  // the viewer's line 3 is the body's first non-empty line
  line.clear();
  while (line.empty() && !ArticleAtEnd(cursor)) ReadArticleLine(cursor, line);
  out += Utf8(std::string_view(line).substr(0, std::min(line.size(), kLineChars))) + "\n";
  for (int n = kFirstTextLine; !ArticleAtEnd(cursor) && n < kBufferLines; ++n) {
    ReadArticleLine(cursor, line);
    out += Utf8(std::string_view(line).substr(0, std::min(line.size(), kLineChars))) + "\n";
  }
}

}  // namespace

std::string ScreenText(const pc::Screen& screen) {
  std::string out = screen.mode == pc::VideoMode::kGraphics ? "mode 13h\n" : "mode 3\n";
  return out + CharacterRows(screen) + AttributeRows(screen);
}

std::string ShownArticleText(const pc::Screen& screen) {
  if (screen.mode != pc::VideoMode::kText || !ShowsIndicator(screen)) return "";
  // The longest title shown, should one be the start of another.
  int found = 0;
  size_t found_length = 0;
  for (int number = 1; number <= kArticles; ++number) {
    const ArticleRef ref = ArticleRefOf(number);
    ArticleCursor cursor;
    AttachArticle(cursor, ref.group, ref.offset);
    RewindArticle(cursor);
    const std::string title = HeaderField(cursor);
    if (ShowsTitle(screen, title) && title.size() > found_length) {
      found = number;
      found_length = title.size();
    }
  }
  if (found == 0) return "";
  const ArticleRef ref = ArticleRefOf(found);
  ArticleCursor cursor;
  AttachArticle(cursor, ref.group, ref.offset);
  RewindArticle(cursor);
  const std::string title = HeaderField(cursor);
  const std::string author = HeaderField(cursor);
  std::string out = Utf8(title) + "\n" + Utf8(author) + "\n";
  AppendBody(cursor, out);
  return out;
}
