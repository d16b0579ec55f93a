// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/shown_text.h"

#include <optional>

#include "text/utf8.h"

namespace {

// Goes through the text one UTF-8 character at a time, copying printable ones as they are and
// escaping the rest; the public functions differ only in where they cut.
void Escape(std::string& out, std::string_view bytes) {
  static const char kHex[] = "0123456789abcdef";
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
}

std::string Escaped(std::string_view text, size_t max_characters) {
  std::string out;
  size_t characters = 0;
  for (size_t pos = 0; pos < text.size(); ++characters) {
    // Tested only while text remains, so exactly 60 characters come out without the dots.
    if (characters == max_characters) return out + "...";
    const size_t start = pos;
    const std::optional<char32_t> c = DecodeUtf8At(text, pos);
    if (!c) {
      // One byte is escaped and stepped over, so decoding tries again at the next.
      Escape(out, text.substr(pos++, 1));
    } else if (*c < 0x20 || (*c >= 0x7F && *c < 0xA0)) {
      // U+0085 is two bytes and gives \xc2\x85.
      Escape(out, text.substr(start, pos - start));
    } else {
      out += text.substr(start, pos - start);
    }
  }
  return out;
}

}  // namespace

std::string Shown(std::string_view text) { return Escaped(text, kShownCharacters); }

std::string ShownPath(std::string_view path) { return Escaped(path, std::string_view::npos); }
