// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Small articles in the stored format, a group to hold them for the cursor, and a
// fresh working folder for the screen-save files of one test.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "content/articles.h"
#include "reader/article_cursor.h"

namespace fixtures {

constexpr uint16_t kFixtureGroup = 7;

// The bytes the cursor reads for kFixtureGroup while a test has set them.
inline std::vector<uint8_t>& GroupBytes() {
  static std::vector<uint8_t> bytes;
  return bytes;
}

inline std::span<const uint8_t> FixtureGroups(uint16_t group) {
  if (group == kFixtureGroup) return GroupBytes();
  return ArticleGroupBytes(group);
}

// Text lines joined with CR LF after each one, the last included.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Appends one article (length field, then text) to the fixture group; its ref.
inline ArticleRef AddArticle(const std::string& text, int32_t length) {
  std::vector<uint8_t>& group = GroupBytes();
  const ArticleRef ref{kFixtureGroup, static_cast<uint16_t>(group.size())};
  const auto field = static_cast<uint32_t>(length);
  for (int shift = 0; shift < 32; shift += 8) group.push_back(static_cast<uint8_t>(field >> shift));
  group.insert(group.end(), text.begin(), text.end());
  return ref;
}
inline ArticleRef AddArticle(const std::string& text) {
  return AddArticle(text, static_cast<int32_t>(text.size()));
}

// An article in the built-in layout: title, author, `blank_lines` empty lines
// (at least one), then the body.
inline std::string ArticleText(const std::string& title, const std::string& author, int blank_lines,
                               const std::vector<std::string>& body) {
  std::vector<std::string> lines{"TITRE  : " + title, "AUTEUR : " + author};
  lines.insert(lines.end(), static_cast<size_t>(blank_lines), "");
  lines.insert(lines.end(), body.begin(), body.end());
  return Lines(lines);
}

// Body lines "line 1".."line n" with an empty line after every seventh.
inline std::vector<std::string> NumberedBody(int n) {
  std::vector<std::string> body;
  for (int i = 1; i <= n; ++i) body.push_back(i % 8 == 0 ? "" : "line " + std::to_string(i));
  return body;
}

// The stored lines of built-in article `number`, split at each CR LF straight
// from its group's bytes.
inline std::vector<std::string> StoredLines(int number) {
  const ArticleRef ref = ArticleRefOf(number);
  const std::span<const uint8_t> group = ArticleGroupBytes(ref.group);
  const uint8_t* field = group.data() + ref.offset;
  const uint32_t length = field[0] | field[1] << 8 | field[2] << 16 | static_cast<uint32_t>(field[3]) << 24;
  const std::string text(reinterpret_cast<const char*>(field + 4), length);
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Gives each test its own group of articles.
class FixtureGroup {
 public:
  FixtureGroup() {
    GroupBytes().clear();
    UseArticleGroups(FixtureGroups);
  }
  ~FixtureGroup() {
    UseArticleGroups(nullptr);
    GroupBytes().clear();
  }
};

// Runs a test inside an empty folder of its own, removed afterwards.
class WorkingFolder {
 public:
  WorkingFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gvh-reader-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~WorkingFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace fixtures
