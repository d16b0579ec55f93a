// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The stored articles: every catalogue entry leads to an article in the stored
// format with the catalogue's figures, and the article tool refuses sources
// that would break them.
#include "content/articles.h"
#include "frontends/common/export_content.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/articles_tool.h"

namespace fs = std::filesystem;

namespace {

// Holds the stored articles to a fixed table and tests the tool that builds them. The first tests
// read the article groups directly: sizes, offsets, length fields, line format and the exported
// files must agree with kCatalogue. The ArticleTool tests copy the sources to a temporary folder,
// damage one, run the tool as a separate process and look at its exit status, messages and output
// file. The same table supplies the byte counts expected in those messages, so a changed article
// means a changed row here.
struct CatalogueRow {
  int number;
  uint16_t group;
  uint16_t offset;
  // Counts the text alone, without the four-byte length field in front of it.
  int32_t text_bytes;
  int stored_lines;
  // The viewer's own count, smaller than `stored_lines` because the header and the blank lines
  // after it are replaced by two empty lines.
  int line_count;
};

// Within a group each offset is the previous offset + 4 + its text bytes: 15285 + 4 + 10964 =
// 26253. Changing one article's length therefore shifts every later row of its group.
const CatalogueRow kCatalogue[] = {
    {1, kArticleGroupA, 0, 8503, 208, 205},      {2, kArticleGroupB, 0, 15281, 305, 302},
    {3, kArticleGroupB, 15285, 10964, 246, 239}, {4, kArticleGroupB, 26253, 10881, 225, 222},
    {5, kArticleGroupB, 37138, 9034, 227, 221},  {6, kArticleGroupB, 46176, 4776, 101, 96},
    {7, kArticleGroupB, 50956, 4136, 92, 87},    {8, kArticleGroupB, 55096, 2341, 50, 46},
    {9, kArticleGroupB, 57441, 1328, 47, 40},    {10, kArticleGroupB, 58773, 1151, 26, 24},
    {11, kArticleGroupB, 59928, 442, 18, 11},    {12, kArticleGroupB, 60374, 399, 19, 16},
    {13, kArticleGroupB, 60777, 897, 26, 22},
};

// Reads four bytes, lowest first, so `offset` + 4 must lie within the group. Each byte is widened
// to 32 unsigned bits before shifting, which keeps the top byte out of an int's sign bit.
int32_t LengthField(std::span<const uint8_t> group, size_t offset) {
  const uint32_t bits = uint32_t{group[offset]} | uint32_t{group[offset + 1]} << 8 |
                        uint32_t{group[offset + 2]} << 16 | uint32_t{group[offset + 3]} << 24;
  return static_cast<int32_t>(bits);
}

// Splits a stored text at CR LF; false when a CR or LF stands anywhere else,
// another control byte occurs, or the text does not end with CR LF.
bool SplitStoredLines(std::span<const uint8_t> text, std::vector<std::string>& lines) {
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t byte = text[i];
    // A CR is accepted only with an LF right behind it, and the pair is consumed together. An LF
    // on its own therefore reaches the test for control bytes and is refused.
    if (byte == 13) {
      if (i + 1 >= text.size() || text[i + 1] != 10) return false;
      lines.push_back(line);
      line.clear();
      ++i;
    } else if (byte < 32) {
      return false;
    } else {
      line += static_cast<char>(byte);
    }
  }
  // Characters left over here had no line end: "ab" CR LF "cd" leaves "cd" and gives false.
  return line.empty();
}

// A file that cannot be opened reads as an empty string, so a missing file shows up in the
// caller's comparison.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the text is written out
// before the tool is started.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(Articles, GroupsHaveTheirStoredSizes) {
  EXPECT_EQ(ArticleGroupBytes(kArticleGroupA).size(), 8507u);
  EXPECT_EQ(ArticleGroupBytes(kArticleGroupB).size(), 61678u);
  EXPECT_TRUE(ArticleGroupBytes(2).empty());
  EXPECT_TRUE(ArticleGroupBytes(0xFFFF).empty());
  // Article numbers just outside 1 to 13 must lead to a group that has no bytes.
  for (int number : {-1, 0, 14})
    EXPECT_TRUE(ArticleGroupBytes(ArticleRefOf(number).group).empty()) << number;
}

TEST(Articles, CatalogueTilesBothGroupsWithoutGaps) {
  // The offset at which the next article has to start, kept separately for each group.
  size_t next_offset[2] = {0, 0};
  for (const CatalogueRow& row : kCatalogue) {
    SCOPED_TRACE("article " + std::to_string(row.number));
    const ArticleRef ref = ArticleRefOf(row.number);
    // Stops the test before an unexpected group number is used as an index into `next_offset`.
    ASSERT_EQ(ref.group, row.group);
    ASSERT_EQ(ref.offset, row.offset);
    EXPECT_EQ(ref.offset, next_offset[ref.group]);
    const std::span<const uint8_t> group = ArticleGroupBytes(ref.group);
    ASSERT_LE(size_t{ref.offset} + 4, group.size());
    EXPECT_EQ(LengthField(group, ref.offset), row.text_bytes);
    next_offset[ref.group] = size_t{ref.offset} + 4 + static_cast<size_t>(row.text_bytes);
  }
  // The last article of each group must end exactly at the group's end, so no unused bytes follow
  // it.
  EXPECT_EQ(next_offset[kArticleGroupA], ArticleGroupBytes(kArticleGroupA).size());
  EXPECT_EQ(next_offset[kArticleGroupB], ArticleGroupBytes(kArticleGroupB).size());
}

TEST(Articles, EveryArticleKeepsTheStoredFormatAndFigures) {
  for (const CatalogueRow& row : kCatalogue) {
    SCOPED_TRACE("article " + std::to_string(row.number));
    const ArticleRef ref = ArticleRefOf(row.number);
    const std::span<const uint8_t> group = ArticleGroupBytes(ref.group);
    const int32_t length = LengthField(group, ref.offset);
    ASSERT_LE(size_t{ref.offset} + 4 + static_cast<size_t>(length), group.size());
    std::vector<std::string> lines;
    const auto text = group.subspan(ref.offset + 4u, static_cast<size_t>(length));
    ASSERT_TRUE(SplitStoredLines(text, lines)) << "stray CR, LF or control byte, or no final CR LF";

    EXPECT_EQ(static_cast<int>(lines.size()), row.stored_lines);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(0, 9), "TITRE  : ");
    EXPECT_LE(lines[0].size() - 9, 21u) << lines[0];
    EXPECT_EQ(lines[1].substr(0, 9), "AUTEUR : ");
    EXPECT_LE(lines[1].size() - 9, 12u) << lines[1];
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "");
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), 72u) << line;
      // In code page 437 the byte 0xFF is the no-break space, which the tool refuses in sources as
      // well.
      EXPECT_EQ(line.find('\xFF'), std::string::npos) << line;
    }

    // LineCount as the viewer arrives at it: the empty lines after the author
    // are dropped, the first body line becomes line 3, every later line counts.
    size_t body = 2;
    while (body < lines.size() && lines[body].empty()) ++body;
    ASSERT_LT(body, lines.size());
    // In article 1 the body starts at index 5, so its 208 stored lines give 3 + (208 - 5 - 1) =
    // 205.
    const int line_count = 3 + static_cast<int>(lines.size() - body - 1);
    EXPECT_EQ(line_count, row.line_count);
  }
}

TEST(Articles, ExportWritesBothGroupsAsStored) {
  // The process id keeps test runs that happen at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("gvh-export-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::string error;
  ASSERT_EQ(ExportContent(folder.string(), error), 0) << error;
  const struct {
    const char* file_name;
    std::span<const uint8_t> bytes;
  } groups[] = {{"article-group-a.bin", ArticleGroupA}, {"article-group-b.bin", ArticleGroupB}};
  for (const auto& group : groups) {
    SCOPED_TRACE(group.file_name);
    const std::string exported = ReadFile(folder / group.file_name);
    EXPECT_EQ(exported.size(), group.bytes.size());
    // Compared as a plain condition, because EXPECT_EQ would print both binary contents when they
    // differ.
    EXPECT_TRUE(exported == std::string(group.bytes.begin(), group.bytes.end()));
  }
  fs::remove_all(folder);
}

// ---- The article tool on altered copies of the sources ----

std::string Grouped(long value) {
  const std::string digits = std::to_string(value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A space goes before a digit when the digits still to come, itself included, are a multiple
    // of three: 15281 becomes "15 281". The check on `i` keeps 897 from starting with a space.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

class ArticleTool : public testing::Test {
 protected:
  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    // The test's name and the process id together give each test a folder of its own, even when
    // several run at once.
    root_ = fs::temp_directory_path() / ("gvh-articles-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A fresh copy of the committed sources.
  fs::path CopySources() {
    const fs::path folder = root_ / "sources";
    // The folder is emptied first, so an alteration made for one case cannot carry over into the
    // next.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(kArticleSourcesPath))
      fs::copy_file(entry.path(), folder / entry.path().filename());
    return folder;
  }

  fs::path SourceOf(const fs::path& folder, int number) {
    char prefix[8];
    // Sources are found by their two-digit prefix: article 9 is the file starting with "09-". When
    // none matches, the test is marked as failed and an empty path is returned.
    std::snprintf(prefix, sizeof prefix, "%02d-", number);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().starts_with(prefix)) return entry.path();
    ADD_FAILURE() << "no source for article " << number;
    return {};
  }

  // Runs the tool; returns its exit status and leaves its messages in `messages`.
  int Run(const fs::path& folder, std::string& messages) {
    // The quotes keep paths with spaces in one piece in the shell. The redirection puts the error
    // output into the same pipe, so `messages` holds both.
    const std::string command = "'" + std::string(kArticlesToolPath) + "' '" + folder.string() +
                                "' '" + output().string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    // Messages of an earlier run must not satisfy a search made after this one.
    messages.clear();
    char chunk[512];
    while (size_t count = fread(chunk, 1, sizeof chunk, pipe)) messages.append(chunk, count);
    const int status = pclose(pipe);
    // A tool that was ended by a signal gives -1, as does a pipe that could not be opened, so
    // neither passes for the refusal status 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path output() const { return root_ / "article_groups.cpp"; }

  fs::path root_;
};

TEST_F(ArticleTool, StoresTheCommittedSources) {
  std::string messages;
  ASSERT_EQ(Run(CopySources(), messages), 0) << messages;
  const std::string generated = ReadFile(output());
  EXPECT_NE(generated.find("const uint8_t ArticleGroupA[8507] = {"), std::string::npos);
  EXPECT_NE(generated.find("const uint8_t ArticleGroupB[61678] = {"), std::string::npos);
}

// Index of the first ASCII letter of the body: past the header and its blanks.
size_t FirstBodyLetter(const std::string& source) {
  // The first empty line marks the end of the header. From there newlines are skipped, then
  // everything up to a letter.
  size_t pos = source.find("\n\n");
  while (pos < source.size() && source[pos] == '\n') ++pos;
  while (pos < source.size() && !std::isalpha(static_cast<unsigned char>(source[pos]))) ++pos;
  return pos;
}

TEST_F(ArticleTool, RefusesOneByteMoreOrLessInAnyArticle) {
  for (const CatalogueRow& row : kCatalogue) {
    // One byte either way shows that the size is compared exactly and not just against a limit.
    for (const int change : {+1, -1}) {
      SCOPED_TRACE("article " + std::to_string(row.number) +
                   (change > 0 ? ", one byte added" : ", one byte removed"));
      const fs::path folder = CopySources();
      const fs::path source = SourceOf(folder, row.number);
      std::string text = ReadFile(source);
      const size_t at = FirstBodyLetter(text);
      ASSERT_LT(at, text.size());
      // An ASCII letter is doubled or removed because it is one byte in the source and one in the
      // stored text, so the size changes by exactly one and no multi-byte character is broken.
      if (change > 0) text.insert(at, 1, text[at]);
      else text.erase(at, 1);
      WriteFile(source, text);

      std::string messages;
      EXPECT_EQ(Run(folder, messages), 1);
      // For article 1 with a byte added this is "article 1: 8 504 bytes, want 8 503".
      const std::string want = "article " + std::to_string(row.number) + ": " +
                               Grouped(row.text_bytes + change) + " bytes, want " +
                               Grouped(row.text_bytes);
      EXPECT_NE(messages.find(want), std::string::npos) << messages;
      EXPECT_FALSE(fs::exists(output()));
    }
  }
}

struct RuleCase {
  const char* what;
  int article;
  // Changes the source text in place before it is written back.
  std::function<void(std::string&)> alter;
  const char* message;
};

// Replaces line `number` (from 1) of a source with `line`.
void SetLine(std::string& text, int number, const std::string& line) {
  size_t begin = 0;
  // Steps over number - 1 newlines, so the text must have at least that many lines.
  for (int i = 1; i < number; ++i) begin = text.find('\n', begin) + 1;
  // The newline itself stays, so the lines after this one keep their numbers.
  text.replace(begin, text.find('\n', begin) - begin, line);
}

// Replaces the first letter of the body with `bytes`.
void SetFirstBodyLetter(std::string& text, const std::string& bytes) {
  text.replace(FirstBodyLetter(text), 1, bytes);
}

// Lengthens the first body line to `chars` characters.
void LengthenFirstBodyLine(std::string& text, size_t chars) {
  const size_t begin = text.rfind('\n', FirstBodyLetter(text)) + 1;
  const size_t end = text.find('\n', begin);
  // The limit of 72 applies to characters, so UTF-8 continuation bytes are left out of the count.
  size_t count = 0;
  for (size_t i = begin; i < end; ++i)
    count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;  // not a continuation byte
  // The filler is plain ASCII, so each byte adds one character. It holds 65, so reaching 73 needs
  // a line that already has at least 8. `chars` must not be below the present count, because the
  // subtraction is unsigned.
  const std::string more = " et puis encore un peu plus loin, toujours plus loin dans la nuit";
  text.insert(end, more.substr(0, chars - count));
}

TEST_F(ArticleTool, NamesTheArticleAndTheBrokenRule) {
  // Each case breaks one rule in one article. The title with "é" has 22 characters but 23 bytes,
  // so its message also shows that characters are counted. C5 93 is well-formed UTF-8 for U+0153
  // and tests the code page alone, while FF can never occur in UTF-8.
  const RuleCase cases[] = {
      {"title prefix", 6, [](std::string& t) { SetLine(t, 1, "TITRE  ; Glace sanglante"); },
       "article 6, line 1: does not start with \"TITRE  : \""},
      {"author prefix", 7, [](std::string& t) { SetLine(t, 2, "AUTEUR - Dr.Phaze"); },
       "article 7, line 2: does not start with \"AUTEUR : \""},
      {"title too long", 11,
       [](std::string& t) { SetLine(t, 1, "TITRE  : Copyright du numéro #2"); },
       "article 11: title of 22 characters, at most 21"},
      {"author too long", 12, [](std::string& t) { SetLine(t, 2, "AUTEUR : Maelstrom & Co"); },
       "article 12: author of 14 characters, at most 12"},
      {"one empty line before the body", 8, [](std::string& t) { SetLine(t, 4, "x"); },
       "article 8, line 4: not empty"},
      {"a tab", 9, [](std::string& t) { SetFirstBodyLetter(t, "\t"); },
       "article 9, line 10: control character 9"},
      {"a CR", 10, [](std::string& t) { SetLine(t, 1, "TITRE  : Les membres\r"); },
       "article 10, line 1: carriage return"},
      {"not in code page 437", 13, [](std::string& t) { SetFirstBodyLetter(t, "\xC5\x93"); },
       "article 13, line 7: character U+0153 is not in code page 437"},
      {"no-break space", 13, [](std::string& t) { SetFirstBodyLetter(t, "\xC2\xA0"); },
       "article 13, line 7: no-break space"},
      {"malformed UTF-8", 6, [](std::string& t) { SetFirstBodyLetter(t, "\xFF"); },
       "article 6, line 8: malformed UTF-8"},
      {"line over 72", 7, [](std::string& t) { LengthenFirstBodyLine(t, 73); },
       "article 7, line 8: 73 characters, at most 72"},
      {"no final newline", 12, [](std::string& t) { t.pop_back(); },
       "article 12: the last line has no newline"},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = CopySources();
    const fs::path source = SourceOf(folder, c.article);
    std::string text = ReadFile(source);
    // Only this article differs from the committed sources, so the number in the message must be
    // its own.
    c.alter(text);
    WriteFile(source, text);
    std::string messages;
    EXPECT_EQ(Run(folder, messages), 1);
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
  }
}

TEST_F(ArticleTool, RefusesMissingOrDoubledSourcesAndRemovesAnOldOutput) {
  const fs::path folder = CopySources();
  fs::path source = SourceOf(folder, 9);
  // The source is moved out of the folder rather than deleted, because it is copied back for the
  // later steps.
  const fs::path moved = root_ / source.filename();
  fs::rename(source, moved);
  // With a file already in place, the check below shows that a refused run deletes an earlier
  // result and does not merely write nothing.
  WriteFile(output(), "// an older output\n");
  std::string messages;
  EXPECT_EQ(Run(folder, messages), 1);
  EXPECT_NE(messages.find("article 9: no source 09-*.txt"), std::string::npos) << messages;
  EXPECT_FALSE(fs::exists(output()));

  fs::copy_file(moved, source);
  // The tool must notice two files with the prefix "09-" even though their contents are the same.
  fs::copy_file(moved, folder / "09-copie.txt");
  EXPECT_EQ(Run(folder, messages), 1);
  EXPECT_NE(messages.find("article 9: two sources"), std::string::npos) << messages;

  // The double goes first, so that the surplus article 14 is the only thing left to complain
  // about.
  fs::remove(folder / "09-copie.txt");
  fs::copy_file(moved, folder / "14-de-trop.txt");
  EXPECT_EQ(Run(folder, messages), 1);
  EXPECT_NE(messages.find("there is no article 14"), std::string::npos) << messages;
}

}  // namespace
