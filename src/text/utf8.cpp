// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "text/utf8.h"

// Turns UTF-8 bytes into code points and back. FeedUtf8 keeps the partial character in the decoder
// between calls, so a sequence may be split across pieces of input. DecodeUtf8At feeds it a fresh
// decoder from `pos` until a character completes, and DecodeUtf8 repeats that over a whole text.
// EncodeUtf8 is the separate way back and shares no state with them.
Utf8Step FeedUtf8(Utf8Decoder& d, uint8_t byte) {
  if (d.needed > 0) {
    if ((byte & 0xC0) != 0x80) {
      d = {};
      return Utf8Step::kBad;
    }
    d.code_point = (d.code_point << 6) | (byte & 0x3F);
    if (--d.needed > 0) return Utf8Step::kMore;
    // Smallest code point allowed for each sequence length, indexed by `length`. E0 80 80
    // assembles to 0, below 0x800, so it is refused as overlong.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    const char32_t c = d.code_point;
    const bool valid = c >= kLeast[d.length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    d.length = 0;
    return valid ? Utf8Step::kDone : Utf8Step::kBad;
  }
  if (byte < 0x80) {
    d.code_point = byte;
    return Utf8Step::kDone;
  }
  // C0, C1 and F5..FF never start a sequence; 80..BF only continue one.
  if (byte >= 0xC2 && byte <= 0xDF) {
    d = {static_cast<char32_t>(byte & 0x1F), 1, 2};
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    d = {static_cast<char32_t>(byte & 0x0F), 2, 3};
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    d = {static_cast<char32_t>(byte & 0x07), 3, 4};
  } else {
    return Utf8Step::kBad;
  }
  return Utf8Step::kMore;
}

std::optional<char32_t> DecodeUtf8At(std::string_view text, size_t& pos) {
  Utf8Decoder decoder;
  for (size_t i = pos; i < text.size(); ++i) {
    switch (FeedUtf8(decoder, static_cast<uint8_t>(text[i]))) {
      case Utf8Step::kMore: continue;
      case Utf8Step::kDone: pos = i + 1; return decoder.code_point;
      case Utf8Step::kBad: return std::nullopt;
    }
  }
  return std::nullopt;  // the text ends inside a sequence
}

// On failure `out` keeps the characters decoded before the bad byte.
bool DecodeUtf8(std::string_view text, std::u32string& out) {
  out.clear();
  for (size_t pos = 0; pos < text.size();) {
    const std::optional<char32_t> c = DecodeUtf8At(text, pos);
    if (!c) return false;
    out += *c;
  }
  return true;
}

// Each length takes the lead byte's bits from the top and six per following byte: U+00E9 becomes
// C3 A9.
std::string EncodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}
