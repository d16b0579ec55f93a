// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Code page 437 to Unicode and back, for snapshots, the terminal and the tools.
#pragma once
#include <cstdint>
#include <optional>

// The Unicode code point of a code page 437 byte (0 shows as a blank, 255 as
// U+00A0 NO-BREAK SPACE, 1..31 and 127 as the PC's glyphs).
char32_t Cp437ToUnicode(uint8_t byte);
// The byte for a code point, when code page 437 has it.
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);
