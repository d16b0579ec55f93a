// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Stroke lettering for the picture: letters drawn as thick polylines on a grid six
// units high, slanted, with an outline, so the scene can shade them like chrome.
// Gaps inside a letter narrower than the closing width are filled, so no sliver of
// outline shows as a crack where two strokes of a letter nearly meet.
#pragma once
#include <string_view>
#include <vector>

struct TextStyle {
  double left = 0;       // pixel column where the first letter starts
  double top = 0;        // pixel row of the letters' top
  double unit_x = 4;     // pixels per grid unit across
  double unit_y = 4;     // pixels per grid unit down
  double gap = 1.5;      // grid units between letters
  double stroke = 1.5;   // half the stroke width, in pixels
  double outline = 1.2;  // outline width beyond the stroke, in pixels
  double close = 1.5;    // gaps up to twice this wide, in pixels, are filled
  double slant = 0.2;    // columns moved right per row upwards
};

enum class TextMark : unsigned char { kNone, kOutline, kFace };

struct TextPixel {
  TextMark mark = TextMark::kNone;
  double height = 0;  // 0 at the letters' top, 1 at their foot
  double edge = 0;    // 0 on a stroke's centre line, 1 at its edge
};

// The width of a text in pixels before slanting.
double TextWidth(std::string_view text, const TextStyle& style);

// Marks the pixels of a width x height image that the text covers; letters the font
// lacks are left out.
std::vector<TextPixel> RasterText(std::string_view text, const TextStyle& style, int width,
                                  int height);
