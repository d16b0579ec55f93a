// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/article_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>

#include "text/cp437.h"
#include "text/utf8.h"

namespace {

// Reads the stored articles back from either edition, turns them from code page 437 into UTF-8,
// and renders them as one text file each plus a single HTML page. Both outputs start from
// ReadArticleText, which takes title and author from the first two lines StoredLines cuts and the
// body from the rest. The selected edition is state shared with the rest of the program, so
// StoredLines switches it only around its lookups. The whole file list is built in memory before
// ExportText passes it to ExportFiles.
constexpr int kArticleCount = 13;
// Counted in stored code page 437 bytes, so the label has to be cut off before the conversion to
// UTF-8.
constexpr size_t kLabelChars = 9;  // "TITRE  : ", "AUTEUR : "

struct EditionNames {
  Edition edition;
  const char* code;    // folder and lang attribute
  const char* name;    // as the page's contents list shows it
  const char* by;      // before the author's name
};
constexpr EditionNames kEditions[] = {
    {Edition::kFrench, "fr", "Français", "par"},
    {Edition::kEnglish, "en", "English", "by"},
};

// The cast matters where char is signed: a byte from 0x80 up would otherwise reach the table as a
// negative number.
std::string Utf8Of(std::string_view cp437) {
  std::string out;
  for (const char c : cp437) out += EncodeUtf8(Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  return text.substr(first);
}

// The stored lines of one article (CR LF taken off), as code page 437 bytes.
std::vector<std::string> StoredLines(Edition edition, int number) {
  // Both lookups below follow the global selection; putting it back leaves the caller's edition as
  // it was.
  const Edition before = SelectedEdition();
  SelectEdition(edition);
  const ArticleRef ref = ArticleRefOf(number);
  const std::span<const uint8_t> group = ArticleGroupBytes(ref.group);
  SelectEdition(before);
  std::vector<std::string> lines;
  // A number outside 1..13 gives a group with no bytes, so 0 + 4 > 0 and the result is empty.
  if (size_t{ref.offset} + 4 > group.size()) return lines;
  // Low byte first: article 2 of the French edition runs from 0 to 15285, so its length is 15281,
  // stored as B1 3B 00 00.
  const uint32_t length = uint32_t{group[ref.offset]} | uint32_t{group[ref.offset + 1u]} << 8 |
                          uint32_t{group[ref.offset + 2u]} << 16 | uint32_t{group[ref.offset + 3u]} << 24;
  // A length that reaches past the group is cut at the group's end.
  const size_t end = std::min(group.size(), size_t{ref.offset} + 4 + length);
  std::string line;
  for (size_t i = ref.offset + 4u; i < end; ++i) {
    if (group[i] == 13) continue;
    // Two line feeds in a row give an empty line, which HtmlArticle later takes as a paragraph
    // break.
    if (group[i] == 10) {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(group[i]);
    }
  }
  return lines;
}

std::string PlainText(const ArticleText& text, const EditionNames& names) {
  std::string out = text.title + "\n" + names.by + " " + text.author + "\n\n";
  for (const std::string& line : text.body) out += line + "\n";
  return out;
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A paragraph of prose flows as one; one whose lines are laid out (indented,
// as in the member list and the addresses) keeps its line breaks.
std::string HtmlParagraph(const std::vector<std::string>& lines) {
  bool laid_out = false;
  // One indented line is enough to make the whole paragraph laid out.
  for (const std::string& line : lines) laid_out = laid_out || line.starts_with(' ');
  std::string out = laid_out ? "<p class=\"laid-out\">" : "<p>";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += laid_out ? "<br>\n" : "\n";
    // Laid-out lines keep their leading spaces, which the page's pre-wrap style makes visible.
    out += Escaped(laid_out ? lines[i] : Trimmed(lines[i]));
  }
  return out + "</p>\n";
}

std::string HtmlArticle(const ArticleText& text, const EditionNames& names, int number) {
  char id[16];
  // Gives "fr-01"; IndexPage builds its link targets with the same format, so the two must change
  // together.
  std::snprintf(id, sizeof id, "%s-%02d", names.code, number);
  std::string out = std::string("<article lang=\"") + names.code + "\" id=\"" + id + "\">\n<h2>" +
                    Escaped(text.title) + "</h2>\n<p class=\"author\">" + names.by + " " +
                    Escaped(text.author) + "</p>\n";
  std::vector<std::string> paragraph;
  for (const std::string& line : text.body) {
    // Lines of spaces count as blank too, and a run of blank lines makes no empty paragraphs.
    if (Trimmed(line).empty()) {
      if (!paragraph.empty()) out += HtmlParagraph(paragraph);
      paragraph.clear();
    } else {
      paragraph.push_back(line);
    }
  }
  // The last paragraph may have no blank line after it to close it.
  if (!paragraph.empty()) out += HtmlParagraph(paragraph);
  return out + "</article>\n";
}

std::string IndexPage() {
  // Filled side by side in one pass, since the contents list stands before all the articles on the
  // page.
  std::string contents, articles;
  for (const EditionNames& names : kEditions) {
    contents += std::string("<section lang=\"") + names.code + "\">\n<h2>" + names.name + "</h2>\n<ol>\n";
    for (int number = 1; number <= kArticleCount; ++number) {
      const ArticleText text = ReadArticleText(names.edition, number);
      char id[16];
      std::snprintf(id, sizeof id, "%s-%02d", names.code, number);
      contents += std::string("<li><a href=\"#") + id + "\">" + Escaped(text.title) + "</a> (" +
                  Escaped(text.author) + ")</li>\n";
      articles += HtmlArticle(text, names, number);
    }
    contents += "</ol>\n</section>\n";
  }
  return "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>Glimmervoxhaven Issue #2</title>\n"
         "<style>body{max-width:40em;margin:auto;padding:1em;font-family:serif;line-height:1.5}"
         ".laid-out{white-space:pre-wrap;font-family:monospace}.author{font-style:italic}</style>\n"
         "</head>\n<body>\n<h1>Glimmervoxhaven Issue #2</h1>\n<nav>\n" +
         contents + "</nav>\n<main>\n" + articles + "</main>\n</body>\n</html>\n";
}

}  // namespace

ArticleText ReadArticleText(Edition edition, int number) {
  const std::vector<std::string> lines = StoredLines(edition, number);
  ArticleText text;
  if (lines.size() < 2) return text;
  // substr throws when it starts past the end, so a line shorter than the label is cut at its own
  // length and gives an empty title.
  text.title = Trimmed(Utf8Of(lines[0].substr(std::min(kLabelChars, lines[0].size()))));
  text.author = Trimmed(Utf8Of(lines[1].substr(std::min(kLabelChars, lines[1].size()))));
  size_t body = 2;
  while (body < lines.size() && lines[body].empty()) ++body;
  for (size_t i = body; i < lines.size(); ++i) text.body.push_back(Utf8Of(lines[i]));
  return text;
}

std::vector<ExportFile> ArticleTextFiles() {
  std::vector<ExportFile> files;
  for (const EditionNames& names : kEditions) {
    for (int number = 1; number <= kArticleCount; ++number) {
      char name[16];
      std::snprintf(name, sizeof name, "%s/%02d.txt", names.code, number);
      files.push_back({name, PlainText(ReadArticleText(names.edition, number), names)});
    }
  }
  files.push_back({"index.html", IndexPage()});
  return files;
}

int ExportText(const std::string& dir, std::string& error) { return ExportFiles(dir, ArticleTextFiles(), error); }
