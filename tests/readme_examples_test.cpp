// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The headless scripts README.md shows run as their comments say, so the
// README cannot drift from the program again.
#include <algorithm>
#include <utility>

#include "content/screens.h"
#include "headless_run.h"

namespace {

struct Example {
  int line = 0;         // where the block opens in README.md
  std::string comment;  // its first comment line, without "# "
  std::string script;
};

// Every ```headless block of README.md. A block of another kind that reads like
// a script (a line "idle", "key ..." or "snap ...") is reported as untagged.
std::vector<Example> ReadmeExamples(std::vector<std::string>& untagged) {
  std::istringstream in(ReadFile(std::filesystem::path(GVH_SOURCE_DIR) / "README.md"));
  std::vector<Example> examples;
  std::string line, info, body;
  int number = 0, opened = 0;
  bool inside = false;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("```", 0) != 0) {
      if (inside) body += line + "\n";
      continue;
    }
    if (!inside) {
      inside = true;
      opened = number;
      info = line.substr(3);
      body.clear();
      continue;
    }
    inside = false;
    if (info == "headless") {
      Example example{opened, "", body};
      if (body.rfind("# ", 0) == 0) example.comment = body.substr(2, body.find('\n') - 2);
      examples.push_back(example);
    } else {
      std::istringstream lines(body);
      for (std::string l; std::getline(lines, l);) {
        if (l == "idle" || l.rfind("key ", 0) == 0 || l.rfind("snap ", 0) == 0) {
          untagged.push_back("README.md line " + std::to_string(opened));
          break;
        }
      }
    }
  }
  return examples;
}

// What an example's comment promises: the article each named snapshot shows,
// and whether the run leaves through the closing screen.
struct Promise {
  const char* comment;
  std::vector<std::pair<std::string, std::string>> articles;  // snapshot, title
  bool leaves;
};

const Promise kPromises[] = {
    {"open the story menu, read the first story (Joachim Hillway, part 1), come back and leave",
     {{"first-story", "Joachim Hillway (1/2)"}},
     true},
};

// The title the viewer's header (row 7) shows: after "TITLE ", up to "AUTHOR".
std::u32string HeaderTitle(const Snapshot& snap) {
  const std::u32string& row = snap.rows.at(6);
  if (row.rfind(U"TITLE ", 0) != 0) return U"(no article on the screen)";
  std::u32string title = row.substr(6, row.find(U"AUTHOR") - 6);
  while (!title.empty() && title.back() == U' ') title.pop_back();
  return title;
}

bool ShowsClosingScreen(const Snapshot& snap) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const size_t at = kTextScreenHeaderBytes + static_cast<size_t>((row - 1) * 80 + column - 1) * 2;
      if (snap.Char(column, row) != ClosingScreen[at] || snap.Attr(column, row) != ClosingScreen[at + 1])
        return false;
    }
  }
  return true;
}

TEST(ReadmeExamples, EveryHeadlessBlockHasAPromiseAndNoScriptIsUntagged) {
  std::vector<std::string> untagged;
  const std::vector<Example> examples = ReadmeExamples(untagged);
  EXPECT_TRUE(untagged.empty()) << "a script block not tagged ```headless at " << untagged.front();
  ASSERT_FALSE(examples.empty()) << "README.md shows no ```headless block";
  for (const Example& example : examples) {
    const bool known = std::any_of(std::begin(kPromises), std::end(kPromises),
                                   [&](const Promise& p) { return example.comment == p.comment; });
    EXPECT_TRUE(known) << "README.md line " << example.line << ": no promise here for \"# "
                       << example.comment << "\"";
  }
  for (const Promise& promise : kPromises) {
    const bool shown = std::any_of(examples.begin(), examples.end(),
                                   [&](const Example& e) { return e.comment == promise.comment; });
    EXPECT_TRUE(shown) << "README.md no longer shows \"# " << promise.comment << "\"";
  }
}

TEST(ReadmeExamples, EachRunsAndEndsAsItsCommentSays) {
  std::vector<std::string> untagged;
  for (const Example& example : ReadmeExamples(untagged)) {
    const auto promise = std::find_if(std::begin(kPromises), std::end(kPromises),
                                      [&](const Promise& p) { return example.comment == p.comment; });
    if (promise == std::end(kPromises)) continue;  // reported by the test above
    SCOPED_TRACE("README.md line " + std::to_string(example.line) + ": " + example.comment);
    const HeadlessResult run = RunHeadless(example.script);
    for (const auto& [snapshot, title] : promise->articles) {
      ASSERT_TRUE(std::filesystem::exists(run.dir / (snapshot + ".txt"))) << "no snapshot " << snapshot;
      EXPECT_EQ(HeaderTitle(run.Snap(snapshot)), DecodeUtf8(title)) << "snapshot " << snapshot;
    }
    if (promise->leaves) {
      EXPECT_EQ(run.status, 0) << run.stderr_text;
      EXPECT_TRUE(ShowsClosingScreen(run.Snap("final")));
    } else {
      EXPECT_EQ(run.status, 3) << "the script should end waiting for a key";
    }
  }
}

}  // namespace
