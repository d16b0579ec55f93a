// Code page 437 as Unicode, for drawings people edit in UTF-8.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The Unicode code point shown for a code page 437 byte (0 shows as a space,
// 255 as a no-break space, as the snapshots write them).
char32_t Cp437ToUnicode(uint8_t code);

// The code page 437 byte for a code point, if the code page has one.
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t code_point);

// Splits a UTF-8 line into code points; false if it is not valid UTF-8.
bool DecodeUtf8(const std::string& text, std::u32string& out);
