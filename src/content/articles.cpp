// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "content/articles.h"

#include <cstdint>
#include <span>

namespace {

// Where each article's length field sits, in storage order (article 1 first).
// The offsets follow from the stored lengths: each article is 4 bytes of
// length and its text, with no gap before the next one.
constexpr ArticleRef kCatalogue[] = {
    {kArticleGroupA, 0},     {kArticleGroupB, 0},     {kArticleGroupB, 15285},
    {kArticleGroupB, 26253}, {kArticleGroupB, 37138}, {kArticleGroupB, 46176},
    {kArticleGroupB, 50956}, {kArticleGroupB, 55096}, {kArticleGroupB, 57441},
    {kArticleGroupB, 58773}, {kArticleGroupB, 59928}, {kArticleGroupB, 60374},
    {kArticleGroupB, 60777},
};
constexpr int kArticleCount = static_cast<int>(sizeof kCatalogue / sizeof kCatalogue[0]);

// Names no group, so ArticleGroupBytes gives nothing for it.
constexpr ArticleRef kNoArticle = {0xFFFF, 0};

struct {
  Edition edition = Edition::kFrench;
} state = {};

}  // namespace

void SelectEdition(Edition edition) { state.edition = edition; }
Edition SelectedEdition() { return state.edition; }

std::span<const uint8_t> ArticleGroupBytes(uint16_t group) {
  if (state.edition == Edition::kEnglish)
    return group < 2 ? EnglishArticleGroups[group] : std::span<const uint8_t>{};
  switch (group) {
    case kArticleGroupA:
      return ArticleGroupA;
    case kArticleGroupB:
      return ArticleGroupB;
    default:
      return {};
  }
}

ArticleRef ArticleRefOf(int number) {
  if (number < 1 || number > kArticleCount) return kNoArticle;
  if (state.edition == Edition::kEnglish) return EnglishArticleCatalogue[number - 1];
  return kCatalogue[number - 1];
}
