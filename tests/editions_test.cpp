// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The two editions of the articles: --lang picks one for a whole run, and
// --export-text writes both as UTF-8 text that reads as the screen shows it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "content/articles.h"
#include "frontends/common/article_text.h"
#include "frontends/common/language.h"
#include "headless_run.h"
#include "tests/articles_tool.h"
#include "text/utf8.h"

namespace fs = std::filesystem;

namespace {

TEST(Language, LocaleNamesChooseAnEdition) {
  const struct {
    const char* locale;
    Edition edition;
  } cases[] = {
      {"fr_FR.UTF-8", Edition::kFrench}, {"fr", Edition::kFrench},      {"fr_BE@euro", Edition::kFrench},
      {"fr:en", Edition::kFrench},       {"C", Edition::kFrench},       {"POSIX", Edition::kFrench},
      {"C.UTF-8", Edition::kFrench},     {"", Edition::kFrench},        {"en_GB.UTF-8", Edition::kEnglish},
      {"de_DE", Edition::kEnglish},      {"en:fr", Edition::kEnglish},  {"fry_NL", Edition::kEnglish},
  };
  for (const auto& c : cases) EXPECT_EQ(EditionForLocale(c.locale), c.edition) << c.locale;
  EXPECT_EQ(ParseLanguage("fr"), Language::kFrench);
  EXPECT_EQ(ParseLanguage("en"), Language::kEnglish);
  EXPECT_EQ(ParseLanguage("auto"), Language::kAuto);
  for (const char* bad : {"", "FR", "english", "en_GB"}) EXPECT_FALSE(ParseLanguage(bad)) << bad;
}

// Both editions keep the stored format: the catalogue tiles each group, every
// article ends on CR LF, and the header labels stand where the viewer cuts them.
TEST(Editions, BothStoresKeepTheStoredFormat) {
  for (const Edition edition : {Edition::kFrench, Edition::kEnglish}) {
    SelectEdition(edition);
    size_t next_offset[2] = {0, 0};
    for (int number = 1; number <= 13; ++number) {
      SCOPED_TRACE("edition " + std::to_string(static_cast<int>(edition)) + ", article " + std::to_string(number));
      const ArticleRef ref = ArticleRefOf(number);
      ASSERT_LT(ref.group, 2);
      EXPECT_EQ(ref.offset, next_offset[ref.group]);
      const std::span<const uint8_t> group = ArticleGroupBytes(ref.group);
      ASSERT_LE(size_t{ref.offset} + 4, group.size());
      const uint32_t length = uint32_t{group[ref.offset]} | uint32_t{group[ref.offset + 1u]} << 8 |
                              uint32_t{group[ref.offset + 2u]} << 16 | uint32_t{group[ref.offset + 3u]} << 24;
      ASSERT_LE(size_t{ref.offset} + 4 + length, group.size());
      const std::string text(group.begin() + ref.offset + 4, group.begin() + ref.offset + 4 + length);
      EXPECT_TRUE(text.starts_with("TITRE  : "));
      EXPECT_NE(text.find("\r\nAUTEUR : "), std::string::npos);
      EXPECT_TRUE(text.ends_with("\r\n"));
      next_offset[ref.group] = size_t{ref.offset} + 4 + length;
    }
    EXPECT_EQ(next_offset[0], ArticleGroupBytes(0).size());
    EXPECT_EQ(next_offset[1], ArticleGroupBytes(1).size());
  }
  SelectEdition(Edition::kFrench);
}

// The article tool checks the English sources by every rule of the format but
// measures their figures; a source that breaks a rule stops it, naming both.
TEST(Editions, TheToolRefusesEnglishSourcesThatBreakTheFormat) {
  const fs::path root = fs::temp_directory_path() / ("gvh-english-" + std::to_string(getpid()));
  const auto run = [&](const std::function<void(std::string&)>& alter, std::string& messages) {
    fs::remove_all(root);
    fs::create_directories(root / "sources");
    for (const fs::directory_entry& entry : fs::directory_iterator(kEnglishArticleSourcesPath))
      fs::copy_file(entry.path(), root / "sources" / entry.path().filename());
    fs::path editorial;
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "sources"))
      if (entry.path().filename().string().starts_with("08-")) editorial = entry.path();
    std::string text = ReadFile(editorial);
    alter(text);
    std::ofstream(editorial, std::ios::binary | std::ios::trunc) << text;
    const std::string command = "'" + std::string(kArticlesToolPath) + "' --edition=en '" +
                                (root / "sources").string() + "' '" + (root / "out.cpp").string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    messages.clear();
    char chunk[512];
    while (size_t count = fread(chunk, 1, sizeof chunk, pipe)) messages.append(chunk, count);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string messages;
  // A longer body than the French one is fine: the English figures are its own.
  EXPECT_EQ(run([](std::string& t) { t += "One more line.\n"; }, messages), 0) << messages;
  const struct {
    const char* what;
    std::function<void(std::string&)> alter;
    const char* message;
  } cases[] = {
      {"a curly quote", [](std::string& t) { t += "\u201cQuoted\u201d\n"; }, "article 8, line"},
      {"a line of 73 characters", [](std::string& t) { t += std::string(73, 'x') + "\n"; }, "73 characters, at most 72"},
      {"an English label", [](std::string& t) { t.replace(0, 9, "TITLE  : "); }, "does not start with \"TITRE  : \""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.alter, messages), 1) << c.what;
    EXPECT_NE(messages.find(c.message), std::string::npos) << c.what << ": " << messages;
    EXPECT_FALSE(fs::exists(root / "out.cpp")) << c.what;
  }
  fs::remove_all(root);
}

// The menu keys that open each article from the main menu, in one tour.
struct Stop {
  int article;
  const char* keys_before;  // from where the previous stop left the menus
};
const Stop kTour[] = {
    {8, ""},          {10, "DOWN DOWN"}, {9, "DOWN"},  {11, "DOWN"}, {12, "DOWN"},
    {2, "UP UP UP UP ENTER"}, {4, "DOWN"}, {6, "DOWN"}, {7, "DOWN"}, {5, "DOWN"},
    {3, "DOWN"},      {1, "DOWN"},
};

std::string Name(int article, const char* what) { return "a" + std::to_string(article) + what; }

// Every article, its first and its last page, then the hidden one; the script
// ends on the closing screen.
std::string TourScript() {
  std::string script = kToMainMenu;
  for (const Stop& stop : kTour) {
    if (*stop.keys_before != '\0') script += std::string("key ") + stop.keys_before + "\nidle\n";
    script += "key ENTER\nidle\nsnap " + Name(stop.article, "") + "\nkey END\nidle\nsnap " +
              Name(stop.article, "_end") + "\nkey ESC\nidle\n";
  }
  script += "key ALT255\nidle\nsnap a13\nkey END\nidle\nsnap a13_end\nkey ESC\nidle\nkey ESC\nidle\nkey ESC\n";
  return script;
}

std::string RowText(const Snapshot& snap, int row) {
  std::string out;
  for (const char32_t c : snap.rows[static_cast<size_t>(row - 1)]) out += EncodeUtf8(c);
  return out;
}

// The snapshot of an article's first page shows its title and author on row 7
// and its first body lines from row 11; the last page ends with its last line.
void ExpectPagesShow(const HeadlessResult& run, int article, const ArticleText& text) {
  SCOPED_TRACE("article " + std::to_string(article) + " \"" + text.title + "\"");
  ASSERT_FALSE(text.body.empty());
  const Snapshot first = run.Snap(Name(article, ""));
  const std::string header = RowText(first, 7);
  EXPECT_NE(header.find(text.title), std::string::npos) << header;
  EXPECT_NE(header.find(text.author), std::string::npos) << header;
  for (int row = 11; row <= 24 && static_cast<size_t>(row - 11) < text.body.size(); ++row)
    EXPECT_TRUE(RowText(first, row).starts_with(text.body[static_cast<size_t>(row - 11)])) << "row " << row;
  const Snapshot last = run.Snap(Name(article, "_end"));
  if (text.body.size() > 14) {
    EXPECT_TRUE(RowText(last, 24).starts_with(text.body.back())) << RowText(last, 24);
  }
}

TEST(Editions, EnglishRunOpensEveryArticleToItsLastPage) {
  const HeadlessResult run = RunHeadless(TourScript(), {"--lang=en"});
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  for (int article = 1; article <= 13; ++article)
    ExpectPagesShow(run, article, ReadArticleText(Edition::kEnglish, article));
  // The two editions differ: the English run shows no French title.
  EXPECT_EQ(RowText(run.Snap("a8"), 7).find(ReadArticleText(Edition::kFrench, 8).title), std::string::npos);
}

// The environment counts only when --lang=auto asks for it.
TEST(Editions, TheLocaleChoosesOnlyWithLangAuto) {
  const std::string script = kToMainMenu + "key ENTER\nidle\nsnap a8\nkey ESC\nidle\nkey ESC\n";
  const struct {
    const char* environment;
    std::vector<std::string> options;
    Edition edition;
  } cases[] = {
      {"LANGUAGE= LC_ALL= LC_MESSAGES= LANG=en_GB.UTF-8", {}, Edition::kFrench},
      {"LANGUAGE= LC_ALL= LC_MESSAGES= LANG=en_GB.UTF-8", {"--lang=auto"}, Edition::kEnglish},
      {"LANGUAGE=fr:en LC_ALL= LC_MESSAGES= LANG=en_GB.UTF-8", {"--lang=auto"}, Edition::kFrench},
      {"LANGUAGE= LC_ALL= LC_MESSAGES= LANG=fr_FR.UTF-8", {"--lang=en"}, Edition::kEnglish},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.environment) + (c.options.empty() ? "" : " " + c.options[0]));
    RunSetup setup;
    setup.environment = c.environment;
    const HeadlessResult run = RunHeadless(script, c.options, setup);
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    const std::string header = RowText(run.Snap("a8"), 7);
    EXPECT_NE(header.find(ReadArticleText(c.edition, 8).title), std::string::npos) << header;
  }
}

// The exported files, read back as UTF-8, are what the screens show: the title
// and author first, then the body as the viewer lays it out.
TEST(Editions, ExportedTextsReadAsTheScreensShowThem) {
  RunSetup export_only;
  export_only.default_options = false;
  const HeadlessResult export_run = RunHeadless("", {"--export-text=texts"}, export_only);
  ASSERT_EQ(export_run.status, 0) << export_run.stderr_text;
  for (const auto& [lang, edition] : {std::pair{"fr", Edition::kFrench}, std::pair{"en", Edition::kEnglish}}) {
    const HeadlessResult run = RunHeadless(TourScript(), {std::string("--lang=") + lang});
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    for (int article = 1; article <= 13; ++article) {
      char name[16];
      std::snprintf(name, sizeof name, "%s/%02d.txt", lang, article);
      std::istringstream in(ReadFile(export_run.dir / "texts" / name));
      ArticleText text;
      std::string by_line, blank;
      std::getline(in, text.title);
      std::getline(in, by_line);
      std::getline(in, blank);
      EXPECT_EQ(blank, "") << name;
      text.author = by_line.substr(by_line.find(' ') + 1);
      for (std::string line; std::getline(in, line);) text.body.push_back(line);
      ExpectPagesShow(run, article, text);
    }
  }
  const std::string index = ReadFile(export_run.dir / "texts" / "index.html");
  EXPECT_NE(index.find("<article lang=\"fr\" id=\"fr-01\">"), std::string::npos);
  EXPECT_NE(index.find("<article lang=\"en\" id=\"en-13\">"), std::string::npos);
  EXPECT_NE(index.find("<meta charset=\"utf-8\">"), std::string::npos);
}

}  // namespace
