// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Characters for a locale without UTF-8: the nearest ASCII for each code page
// 437 glyph (box drawing as + - |, blocks and shades as # % : and the like,
// accented letters without their accents), and the bytes of a glyph in the
// locale's codeset.
#pragma once
#include <cstdint>
#include <string>

#include "frontends/terminal/capabilities.h"

// The nearest ASCII character to the glyph of a code page 437 byte.
char AsciiForCp437(uint8_t byte);
// The glyph shown for a code page 437 byte: its own where the codeset has it,
// otherwise the nearest ASCII.
char32_t GlyphFor(const Charset& charset, uint8_t byte);
// Appends a glyph in the codeset (the caller only passes glyphs it has).
void AppendGlyph(const Charset& charset, char32_t glyph, std::string& out);
