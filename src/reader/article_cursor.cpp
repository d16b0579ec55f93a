// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "reader/article_cursor.h"

#include <algorithm>
#include <optional>

#include "content/articles.h"

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr size_t kLineCapacity = 255;
constexpr int64_t kGroupWindowBytes = 65536;  // what one 16-bit offset can reach
constexpr int64_t kLengthFieldBytes = 4;

struct {
  ArticleGroupSource groups = ArticleGroupBytes;
} state = {};

// The stored bytes that a group's 16-bit offsets reach.
std::span<const uint8_t> Window(uint16_t group) {
  const std::span<const uint8_t> bytes = state.groups(group);
  return bytes.first(std::min<size_t>(bytes.size(), kGroupWindowBytes));
}

// Text byte `k` of the attached article, or nothing when it lies outside the
// article. An article never wraps past the group's 64 KiB, so neither does this.
std::optional<uint8_t> TextByte(const ArticleCursor& cursor, int64_t k) {
  if (k < 0 || k >= cursor.Length) return std::nullopt;
  const std::span<const uint8_t> window = Window(cursor.Segment);
  const int64_t address = int64_t{cursor.Offset} + kLengthFieldBytes + k;
  if (address >= static_cast<int64_t>(window.size())) return std::nullopt;
  return window[static_cast<size_t>(address)];
}

int32_t Advance(int32_t position, int32_t count) {
  return static_cast<int32_t>(static_cast<uint32_t>(position) + static_cast<uint32_t>(count));
}

}  // namespace

void UseArticleGroups(ArticleGroupSource source) {
  state.groups = source != nullptr ? source : ArticleGroupBytes;
}

void AttachArticle(ArticleCursor& cursor, uint16_t group, uint16_t offset) {
  cursor.Segment = group;
  cursor.Offset = offset;
  const std::span<const uint8_t> window = Window(group);
  if (int64_t{offset} + kLengthFieldBytes > static_cast<int64_t>(window.size())) {
    cursor.Length = 0;
    return;
  }
  const uint8_t* field = window.data() + offset;
  cursor.Length = static_cast<int32_t>(uint32_t{field[0]} | uint32_t{field[1]} << 8 |
                                       uint32_t{field[2]} << 16 | uint32_t{field[3]} << 24);
}

void RewindArticle(ArticleCursor& cursor) { cursor.Position = 0; }

void ReadArticleBytes(ArticleCursor& cursor, void* destination, int32_t count) {
  auto* out = static_cast<uint8_t*>(destination);
  const uint16_t copy_bytes = static_cast<uint16_t>(count & 0xFFFF);
  for (uint16_t i = 0; i < copy_bytes; ++i) {
    out[i] = TextByte(cursor, int64_t{cursor.Position} + i).value_or(0);
  }
  cursor.Position = Advance(cursor.Position, count);
}

void ReadArticleLine(ArticleCursor& cursor, std::string& line) {
  line.clear();
  for (;;) {
    const std::optional<uint8_t> next = TextByte(cursor, cursor.Position);
    if (!next || *next == kCarriageReturn) break;
    uint8_t byte = 0;
    ReadArticleBytes(cursor, &byte, 1);
    if (line.size() < kLineCapacity) line += static_cast<char>(byte);
  }
  uint8_t dropped = 0;
  ReadArticleBytes(cursor, &dropped, 1);  // the CR
  ReadArticleBytes(cursor, &dropped, 1);  // and whatever follows it
}

bool ArticleAtEnd(const ArticleCursor& cursor) { return cursor.Position >= cursor.Length; }
