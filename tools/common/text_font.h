// The 9 x 16 text-mode look of an 80 x 25 screen, for previews.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using TextFont = std::array<uint8_t, 256 * 16>;  // 16 rows per code, bit 7 leftmost

// Reads PC Screen Fonts (PSF 1 or 2, gzip-compressed or not) with Unicode tables and
// arranges their shapes in code page 437 order, each code from the first font that has
// it (no single console font has every code page 437 shape). Empty on any read error.
std::optional<TextFont> LoadPsfFonts(const std::vector<std::string>& paths);

// 720 x 400 RGB pixels of 4000 cell bytes in the standard text palette, blinking off.
std::vector<uint8_t> RenderTextCells(const uint8_t* cells, const TextFont& font);
