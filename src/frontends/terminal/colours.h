// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Colours by what the terminal has: 24-bit values taken to the nearest of 256
// (the 6x6x6 cube and the grey ramp) or of the sixteen ANSI colours, the SGR
// parameters that select them, and the Linux console's palette escapes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frontends/terminal/capabilities.h"

// DAC entry `entry` as 0xRRGGBB.
uint32_t DacColour(const std::array<uint8_t, 768>& dac, int entry);

// A colour in OKLab, the perceptual space the nearest colours are found in:
// lightness L (0..1) and the two opponent axes a (green-red), b (blue-yellow).
struct Oklab {
  double L = 0, a = 0, b = 0;
  double Chroma() const;
  double HueDegrees() const;
};
Oklab ToOklab(uint32_t rgb);

// The nearest of the 240 colours 16..255 of a 256-colour terminal (the first
// sixteen vary from one terminal to the next), and of the sixteen, in ANSI
// order (1 red, 4 blue), by the VGA's values. Nearest in OKLab, and with its
// hue kept: a colour loses chroma (turns grey) or hue only at a high cost, so
// a fading red stays red (darker or lighter than it should be) rather than grey.
uint8_t Nearest256(uint32_t rgb);
uint8_t Nearest16(uint32_t rgb);
// The colour of index 16..255 of a 256-colour terminal, 0xRRGGBB.
uint32_t Colour256(int index);
// The VGA's value of ANSI colour n.
uint32_t AnsiColour(int n);
// ANSI order and the PC's attribute colours differ in red and blue.
inline int AnsiFromVga(int c) { return (c & 0x0A) | (c & 1) << 2 | (c & 4) >> 2; }

// A colour as the terminal's pen takes it: 0xRRGGBB for 24-bit, an index otherwise.
uint32_t PenColour(ColourDepth depth, uint32_t rgb);
// The SGR parameters for a pen colour ("38;5;196", "91", ...); for the Linux
// console the bright half is bold (foreground) or blink (background), which
// the caller sets, and the colour is given as 0..7.
std::string SgrColour(ColourDepth depth, bool background, uint32_t pen);

// How light a colour looks, 0..255.
int Luma(uint32_t rgb);

// ESC ] P n rrggbb: entry n (ANSI order) of the Linux console's palette.
std::string ConsolePaletteEntry(int n, uint32_t rgb);
// ESC ] R: the console's own palette back.
constexpr char kConsolePaletteReset[] = "\x1b]R";
// OSC 4 ; n ; rgb:rr/gg/bb for each (n, colour): entries of an xterm-like terminal's palette.
std::string PaletteEntries(const std::vector<std::pair<int, uint32_t>>& entries);
// OSC 104: the terminal's own palette back.
constexpr char kPaletteReset[] = "\x1b]104\x07";

// The colours of a picture brought down to at most `count`, for a console
// palette or a sixel image with few registers: a median cut over the colours
// weighted by how many pixels use them. `colours` are 0xRRGGBB.
std::vector<uint32_t> ReduceColours(const std::vector<std::pair<uint32_t, uint32_t>>& weighted, size_t count);
// The index of the nearest of `palette`.
size_t NearestOf(const std::vector<uint32_t>& palette, uint32_t rgb);
