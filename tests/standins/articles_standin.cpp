// Blank stand-ins for the built-in articles, linked only while the real ones are
// not part of the tree: every article reads as an empty text.
#include "content/articles.h"

const uint8_t ArticleGroupA[8507] = {};
const uint8_t ArticleGroupB[61678] = {};

std::span<const uint8_t> ArticleGroupBytes(uint16_t group) {
  if (group == kArticleGroupA) return ArticleGroupA;
  if (group == kArticleGroupB) return ArticleGroupB;
  return {};
}

ArticleRef ArticleRefOf(int number) {
  constexpr uint16_t kOffsets[13] = {0,     0,     15285, 26253, 37138, 46176, 50956,
                                     55096, 57441, 58773, 59928, 60374, 60777};
  if (number < 1 || number > 13) return {0xFFFF, 0};
  return {number == 1 ? kArticleGroupA : kArticleGroupB, kOffsets[number - 1]};
}
