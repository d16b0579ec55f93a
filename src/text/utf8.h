// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// UTF-8, for the snapshots, the terminal, the scripts and the build tools: one
// strict decoder (no overlong forms, no surrogates, nothing past U+10FFFF) that
// can be fed a byte at a time, and the encoder.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A decoder fed one byte at a time, for input that arrives in pieces.
struct Utf8Decoder {
  char32_t code_point = 0;
  int needed = 0;  // continuation bytes still to come
  int length = 0;  // of the sequence under way
};

enum class Utf8Step : uint8_t {
  kMore,  // the byte is part of a sequence that goes on
  kDone,  // a character is complete: decoder.code_point
  kBad,   // not UTF-8; the decoder starts afresh (the byte may begin a new
          // sequence when one was under way: feed it again)
};

Utf8Step FeedUtf8(Utf8Decoder& decoder, uint8_t byte);
// For the tests: whether a sequence has begun and not yet ended.
inline bool Utf8Pending(const Utf8Decoder& decoder) { return decoder.needed > 0; }

// The character at `pos`, advancing `pos` past it; nothing (and `pos` kept) when
// the bytes there are not UTF-8.
std::optional<char32_t> DecodeUtf8At(std::string_view text, size_t& pos);
// A whole text; false at the first byte that is not UTF-8.
bool DecodeUtf8(std::string_view text, std::u32string& out);

std::string EncodeUtf8(char32_t code_point);
