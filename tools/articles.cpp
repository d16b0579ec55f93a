// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Build tool: turns the thirteen article sources (UTF-8, LF line endings, one
// source line per stored line) into the stored code page 437 text with CR LF,
// checks every rule the reader relies on, and writes the two article groups as
// a C++ source. Any broken rule stops the build with a message naming the
// article, the rule and the figures; nothing is written then.
//
// The French edition is the magazine as it was made: its figures are fixed and
// checked. A translated edition (--edition=en) keeps every rule of the format
// but measures its own figures and writes them as its catalogue.
//
// usage: articles_tool [--edition=en] SOURCE_FOLDER OUTPUT.cpp
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "text/cp437.h"
#include "text/utf8.h"

namespace fs = std::filesystem;

namespace {

constexpr int kArticleCount = 13;
constexpr int kMaxLineChars = 72;
constexpr int kMaxTitleChars = 21;
constexpr int kMaxAuthorChars = 12;
constexpr size_t kGroupLimitBytes = 65536;  // the cursor addresses a group modulo 64 KiB
constexpr char kTitlePrefix[] = "TITRE  : ";
constexpr char kAuthorPrefix[] = "AUTEUR : ";
constexpr size_t kPrefixChars = 9;
constexpr int kLineBufferLines = 500;  // the viewer shows no line past its buffer

// What each stored article must measure, in storage order. The viewer's
// LineCount is the stored lines less the empty lines between header and body.
struct Figures {
  int text_bytes;
  int stored_lines;
  int line_count;
};
constexpr Figures kCatalogue[kArticleCount + 1] = {
    {0, 0, 0},  // articles count from 1
    {8503, 208, 205}, {15281, 305, 302}, {10964, 246, 239}, {10881, 225, 222},
    {9034, 227, 221},  {4776, 101, 96},   {4136, 92, 87},    {2341, 50, 46},
    {1328, 47, 40},    {1151, 26, 24},    {442, 18, 11},     {399, 19, 16},
    {897, 26, 22},
};
// Article 1 alone in group A, articles 2 to 13 in group B.
constexpr size_t kGroupABytes = 8507;
constexpr size_t kGroupBBytes = 61678;
static_assert(kGroupABytes <= kGroupLimitBytes && kGroupBBytes <= kGroupLimitBytes);

constexpr char32_t kNoBreakSpace = 0x00A0;

// Everything found wrong so far, reported together at the end.
struct {
  std::vector<std::string> problems;
} state = {};

void Note(const std::string& text) { state.problems.push_back(text); }

void Problem(int article, const std::string& text) {
  Note("article " + std::to_string(article) + text);
}

void LineProblem(int article, int line, const std::string& text) {
  Problem(article, ", line " + std::to_string(line) + ": " + text);
}

// 4776 -> "4 776", as the catalogue writes its figures.
std::string Grouped(long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

std::string CodePointName(char32_t cp) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
  return name;
}

// Code page 437 byte for a code point; -1 when the page has no such character.
// Only printable ASCII and the upper half: the PC glyphs of codes 1-31 and 127
// are no text characters.
int ToCodePage437(char32_t cp) {
  if (cp >= 32 && cp < 127) return static_cast<int>(cp);
  const std::optional<uint8_t> byte = UnicodeToCp437(cp);
  return byte && *byte >= 128 ? *byte : -1;
}

// One source file as stored lines of code page 437 bytes, or nothing when a
// line cannot be stored (each such line is reported).
bool ConvertSource(int article, const std::string& source, std::vector<std::string>& lines) {
  if (source.empty()) {
    Problem(article, ": the source is empty");
    return false;
  }
  if (source.back() != '\n') Problem(article, ": the last line has no newline");
  bool ok = source.back() == '\n';
  std::string line;
  int number = 1;
  for (size_t pos = 0; pos < source.size();) {
    const std::optional<char32_t> decoded = DecodeUtf8At(source, pos);
    if (!decoded) {
      LineProblem(article, number, "malformed UTF-8");
      return false;
    }
    const char32_t cp = *decoded;
    if (cp == '\n') {
      lines.push_back(line);
      line.clear();
      ++number;
      continue;
    }
    if (cp == '\r') {
      LineProblem(article, number, "carriage return (sources use LF line endings)");
      ok = false;
    } else if (cp < 32 || cp == 127) {
      LineProblem(article, number, "control character " + std::to_string(cp));
      ok = false;
    } else if (cp == kNoBreakSpace) {
      LineProblem(article, number, "no-break space (use a plain blank)");
      ok = false;
    } else if (int stored = ToCodePage437(cp); stored < 0) {
      LineProblem(article, number, "character " + CodePointName(cp) + " is not in code page 437");
      ok = false;
    } else {
      line += static_cast<char>(stored);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return ok;
}

// Checks the header, the line lengths and, when `want` is given, the figures of
// one converted article.
void CheckArticle(int article, const std::vector<std::string>& lines, const Figures* want) {
  long text_bytes = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    text_bytes += static_cast<long>(lines[i].size()) + 2;
    if (lines[i].size() > static_cast<size_t>(kMaxLineChars))
      LineProblem(article, static_cast<int>(i) + 1,
                  std::to_string(lines[i].size()) + " characters, at most " +
                      std::to_string(kMaxLineChars));
  }
  const auto field = [&](size_t index, const char* prefix, const char* what, int max_chars) {
    if (lines.size() <= index || lines[index].compare(0, kPrefixChars, prefix) != 0) {
      LineProblem(article, static_cast<int>(index) + 1,
                  std::string("does not start with \"") + prefix + "\"");
    } else if (lines[index].size() - kPrefixChars > static_cast<size_t>(max_chars)) {
      Problem(article, std::string(": ") + what + " of " +
                           std::to_string(lines[index].size() - kPrefixChars) +
                           " characters, at most " + std::to_string(max_chars));
    }
  };
  field(0, kTitlePrefix, "title", kMaxTitleChars);
  field(1, kAuthorPrefix, "author", kMaxAuthorChars);
  for (size_t index : {size_t{2}, size_t{3}}) {
    if (lines.size() > index && !lines[index].empty())
      LineProblem(article, static_cast<int>(index) + 1,
                  "not empty (the body follows at least two empty lines)");
  }
  size_t body = 2;
  while (body < lines.size() && lines[body].empty()) ++body;
  if (body >= lines.size()) Problem(article, ": no body after the header");
  const long stored = static_cast<long>(lines.size());
  const long line_count = stored - static_cast<long>(body - 2);
  if (line_count > kLineBufferLines)
    Problem(article, ": LineCount " + Grouped(line_count) + ", at most " +
                         Grouped(kLineBufferLines) + " (the viewer's buffer)");
  if (want == nullptr) return;

  if (text_bytes != want->text_bytes)
    Problem(article, ": " + Grouped(text_bytes) + " bytes, want " + Grouped(want->text_bytes));
  if (stored != want->stored_lines)
    Problem(article, ": " + Grouped(stored) + " stored lines, want " + Grouped(want->stored_lines));
  if (line_count != want->line_count)
    Problem(article, ": LineCount " + Grouped(line_count) + ", want " + Grouped(want->line_count) +
                         " (" + std::to_string(body - 2) + " empty lines before the body, want " +
                         std::to_string(want->stored_lines - want->line_count) + ")");
}

// Finds NN-*.txt for every article number; reports missing, doubled and stray ones.
std::map<int, fs::path> FindSources(const fs::path& folder) {
  std::map<int, fs::path> found;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) {
    Note("articles: cannot read " + folder.string() + ": " + error.message());
    return found;
  }
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    const bool numbered = name.size() > 7 && std::isdigit(static_cast<unsigned char>(name[0])) &&
                          std::isdigit(static_cast<unsigned char>(name[1])) && name[2] == '-' &&
                          name.ends_with(".txt");
    if (!numbered) continue;
    const int article = (name[0] - '0') * 10 + (name[1] - '0');
    if (article < 1 || article > kArticleCount) {
      Note("articles: " + name + ": there is no article " + std::to_string(article));
    } else if (found.count(article) != 0) {
      Problem(article, ": two sources, " + found[article].filename().string() + " and " + name);
    } else {
      found[article] = entry.path();
    }
  }
  for (int article = 1; article <= kArticleCount; ++article) {
    if (found.count(article) == 0) {
      char pattern[8];
      std::snprintf(pattern, sizeof pattern, "%02d-", article);
      Problem(article, std::string(": no source ") + pattern + "*.txt in " + folder.string());
    }
  }
  return found;
}

void AppendArticle(std::vector<uint8_t>& group, const std::vector<std::string>& lines) {
  int32_t length = 0;
  for (const std::string& line : lines) length += static_cast<int32_t>(line.size()) + 2;
  const uint32_t bits = static_cast<uint32_t>(length);
  for (int shift = 0; shift < 32; shift += 8) group.push_back(static_cast<uint8_t>(bits >> shift));
  for (const std::string& line : lines) {
    group.insert(group.end(), line.begin(), line.end());
    group.push_back(13);
    group.push_back(10);
  }
}

void WriteArray(std::ostream& out, const char* name, const std::vector<uint8_t>& bytes) {
  out << "const uint8_t " << name << "[" << bytes.size() << "] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02X,", bytes[i]);
    out << hex;
  }
  out << "\n};\n";
}

// Where each article's length field sits: article 1 alone in group A, the
// others back to back in group B.
std::vector<std::pair<int, size_t>> Catalogue(const std::vector<std::string> (&articles)[kArticleCount + 1]) {
  std::vector<std::pair<int, size_t>> refs;
  size_t offset_b = 0;
  for (int article = 1; article <= kArticleCount; ++article) {
    if (article == 1) {
      refs.emplace_back(0, 0);
      continue;
    }
    refs.emplace_back(1, offset_b);
    offset_b += 4;
    for (const std::string& line : articles[article]) offset_b += line.size() + 2;
  }
  return refs;
}

void WriteEnglish(std::ostream& out, const std::vector<uint8_t>& group_a,
                  const std::vector<uint8_t>& group_b,
                  const std::vector<std::pair<int, size_t>>& refs) {
  out << "namespace {\n";
  WriteArray(out, "kGroupA", group_a);
  WriteArray(out, "kGroupB", group_b);
  out << "}  // namespace\n\n"
         "const std::span<const uint8_t> EnglishArticleGroups[2] = {kGroupA, kGroupB};\n"
         "const ArticleRef EnglishArticleCatalogue[13] = {\n";
  for (const auto& [group, offset] : refs)
    out << "    {" << group << ", " << offset << "},\n";
  out << "};\n";
}

bool WriteSource(const fs::path& output, bool english, const std::vector<uint8_t>& group_a,
                 const std::vector<uint8_t>& group_b,
                 const std::vector<std::pair<int, size_t>>& refs) {
  std::error_code error;
  fs::create_directories(output.parent_path(), error);
  const fs::path temporary = output.string() + ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << "// Generated by tools/articles.cpp from assets/articles: edit the sources, not this.\n"
           "#include \"content/articles.h\"\n\n";
    if (english) {
      WriteEnglish(out, group_a, group_b, refs);
    } else {
      WriteArray(out, "ArticleGroupA", group_a);
      out << "\n";
      WriteArray(out, "ArticleGroupB", group_b);
    }
    out.close();
    if (!out) return false;
  }
  fs::rename(temporary, output, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  const bool english = argc == 4 && std::string(argv[1]) == "--edition=en";
  if (argc != 3 && !english) {
    std::fprintf(stderr, "usage: %s [--edition=en] SOURCE_FOLDER OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  const fs::path folder = argv[english ? 2 : 1];
  const fs::path output = argv[english ? 3 : 2];

  std::vector<std::string> articles[kArticleCount + 1];
  for (const auto& [article, path] : FindSources(folder)) {
    std::ifstream in(path, std::ios::binary);
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
      Problem(article, ": cannot read " + path.string());
      continue;
    }
    if (ConvertSource(article, source, articles[article]))
      CheckArticle(article, articles[article], english ? nullptr : &kCatalogue[article]);
  }

  std::vector<uint8_t> group_a, group_b;
  if (state.problems.empty()) {
    AppendArticle(group_a, articles[1]);
    for (int article = 2; article <= kArticleCount; ++article)
      AppendArticle(group_b, articles[article]);
    for (const auto* group : {&group_a, &group_b}) {
      if (group->size() > kGroupLimitBytes)
        Note("articles: a group of " + Grouped(static_cast<long>(group->size())) +
             " bytes, at most " + Grouped(kGroupLimitBytes));
    }
  }
  if (state.problems.empty() && !english) {
    // Follows from the figures above; checked so the two tables cannot drift apart.
    if (group_a.size() != kGroupABytes)
      Note("articles: group A of " + Grouped(static_cast<long>(group_a.size())) + " bytes, want " +
           Grouped(kGroupABytes));
    if (group_b.size() != kGroupBBytes)
      Note("articles: group B of " + Grouped(static_cast<long>(group_b.size())) + " bytes, want " +
           Grouped(kGroupBBytes));
  }

  if (!state.problems.empty()) {
    for (const std::string& problem : state.problems)
      std::fprintf(stderr, "%s\n", problem.c_str());
    std::fprintf(stderr, "articles: %zu problem%s in %s, nothing written\n", state.problems.size(),
                 state.problems.size() == 1 ? "" : "s", folder.string().c_str());
    std::error_code ignored;
    fs::remove(output, ignored);  // never leave an older, valid-looking output behind
    return 1;
  }
  if (!WriteSource(output, english, group_a, group_b, Catalogue(articles))) {
    std::fprintf(stderr, "articles: cannot write %s\n", output.string().c_str());
    return 1;
  }
  return 0;
}
