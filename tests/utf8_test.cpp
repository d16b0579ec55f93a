// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

// Every UTF-8 reader (scripts, terminal input, article and screen sources) shares
// this decoder: what it refuses, all of them refuse.
TEST(Utf8Test, DecodesValidTextAndRefusesEveryMalformedForm) {
  const struct {
    std::string bytes;
    bool valid;
    std::u32string decoded;
    const char* what;
  } cases[] = {
      {"Ça été", true, U"Ça été", "two-byte forms"},
      {"\xE2\x96\x88\xF0\x9F\x98\x80", true, U"\u2588\U0001F600", "three and four bytes"},
      {"\xC0\xAF", false, {}, "overlong slash"},
      {"\xE0\x80\xAF", false, {}, "overlong in three bytes"},
      {"\xED\xA0\x80", false, {}, "a surrogate"},
      {"\xF4\x90\x80\x80", false, {}, "past U+10FFFF"},
      {"\xC3", false, {}, "a lone lead byte at the end"},
      {"\xC3" "A", false, {}, "a lead byte before ASCII"},
      {"\x80", false, {}, "a stray continuation"},
      {"\xFF", false, {}, "a byte UTF-8 never uses"},
  };
  for (const auto& c : cases) {
    std::u32string out;
    EXPECT_EQ(DecodeUtf8(c.bytes, out), c.valid) << c.what;
    if (c.valid) {
      EXPECT_EQ(out, c.decoded) << c.what;
    }
  }
}

TEST(Utf8Test, ByteAtATimeMatchesWholeTextAndSaysWhenToFeedAgain) {
  Utf8Decoder d;
  EXPECT_EQ(FeedUtf8(d, 0xC3), Utf8Step::kMore);
  EXPECT_TRUE(Utf8Pending(d));
  EXPECT_EQ(FeedUtf8(d, 0xA9), Utf8Step::kDone);
  EXPECT_EQ(d.code_point, U'é');
  // A sequence broken off by a new lead byte: bad, and the byte starts afresh.
  EXPECT_EQ(FeedUtf8(d, 0xE2), Utf8Step::kMore);
  EXPECT_EQ(FeedUtf8(d, 0xC3), Utf8Step::kBad);
  EXPECT_FALSE(Utf8Pending(d));
  EXPECT_EQ(FeedUtf8(d, 0xC3), Utf8Step::kMore);
  EXPECT_EQ(FeedUtf8(d, 0x87), Utf8Step::kDone);
  EXPECT_EQ(d.code_point, U'Ç');
}

TEST(Utf8Test, EncodesWhatItDecodes) {
  for (const char32_t c : {U'A', U'é', U'\u2592', U'\U0001FB00'}) {
    std::u32string out;
    ASSERT_TRUE(DecodeUtf8(EncodeUtf8(c), out));
    EXPECT_EQ(out, std::u32string(1, c));
  }
}
