// The thirteen built-in articles: two contiguous groups of stored bytes and the
// catalogue that says where each article starts.
#pragma once
#include <cstdint>
#include <span>

// Article 1 alone, then articles 2 to 13 back to back.
extern const uint8_t ArticleGroupA[8507];
extern const uint8_t ArticleGroupB[61678];

// Group numbers as an ArticleRef names them.
constexpr uint16_t kArticleGroupA = 0;
constexpr uint16_t kArticleGroupB = 1;

// The address of an article's length field: a group and an offset into it.
struct ArticleRef {
  uint16_t group;
  uint16_t offset;
};

// The bytes of a group (empty for an unknown group number).
std::span<const uint8_t> ArticleGroupBytes(uint16_t group);

// The catalogue entry of article number 1..13, in storage order.
ArticleRef ArticleRefOf(int number);
