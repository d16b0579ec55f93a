// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The read position over one stored article, and the five operations that take
// it apart line by line. The cursor owns nothing and never allocates.
#pragma once
#include <cstdint>
#include <span>
#include <string>

// Fields in their stored order: the group word first, then the offset word.
struct ArticleCursor {
  uint16_t Segment = 0;  // the group of the ArticleRef being read
  uint16_t Offset = 0;   // the ArticleRef's offset within that group
  int32_t Length = 0;    // the article's length field, copied by AttachArticle
  int32_t Position = 0;  // text bytes consumed so far; the next read starts here
};

// Where the cursor finds a group's bytes: the built-in groups, unless a test
// hands it groups of its own (nullptr goes back to the built-in ones).
using ArticleGroupSource = std::span<const uint8_t> (*)(uint16_t group);
void UseArticleGroups(ArticleGroupSource source);

// Sets Segment and Offset and copies the length field; Position is left as it was.
// A length field that does not lie wholly in the group's first 64 KiB reads as 0.
void AttachArticle(ArticleCursor& cursor, uint16_t group, uint16_t offset);
void RewindArticle(ArticleCursor& cursor);
// Copies the low 16 bits of `count` bytes from text byte Position on, then adds
// `count` to Position (32-bit, wrapping). A text byte outside the article (before
// 0, at or past Length, or past the group's stored bytes) reads as 0.
void ReadArticleBytes(ArticleCursor& cursor, void* destination, int32_t count);
// One line without its CR and the byte after it; at most 255 characters are kept.
// A line that runs into the end of the article ends there, as if a CR LF followed.
void ReadArticleLine(ArticleCursor& cursor, std::string& line);
bool ArticleAtEnd(const ArticleCursor& cursor);
