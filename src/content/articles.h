// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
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

// Which edition's articles the two functions above give: the French one, as the
// magazine was made, unless the host chose the English translation before the
// run. Both editions share the stored format; only the figures differ.
enum class Edition : uint8_t { kFrench, kEnglish };
void SelectEdition(Edition edition);
Edition SelectedEdition();

// The English edition, generated from assets/articles-en: its two groups and
// the catalogue measured from them.
extern const std::span<const uint8_t> EnglishArticleGroups[2];
extern const ArticleRef EnglishArticleCatalogue[13];
