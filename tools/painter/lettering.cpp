#include "painter/lettering.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

struct Point {
  double x, y;
};

struct Glyph {
  char code;
  double width;  // grid units
  // Polylines, each ended by a point with x < 0.
  std::initializer_list<Point> points;
};

constexpr Point kEnd{-1, -1};

// Chamfered capitals: corners cut by one unit, the style of chrome logos.
const Glyph kGlyphs[] = {
    {'A', 4, {{0, 6}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 6}, kEnd, {0, 3.4}, {4, 3.4}, kEnd}},
    {'E', 4, {{4, 0}, {0, 0}, {0, 6}, {4, 6}, kEnd, {0, 3}, {3, 3}, kEnd}},
    {'G', 4, {{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.4},
              {2.2, 3.4}, kEnd}},
    {'H', 4, {{0, 0}, {0, 6}, kEnd, {4, 0}, {4, 6}, kEnd, {0, 3}, {4, 3}, kEnd}},
    {'I', 2, {{1, 0}, {1, 6}, kEnd, {0, 0}, {2, 0}, kEnd, {0, 6}, {2, 6}, kEnd}},
    {'L', 3.6, {{0, 0}, {0, 6}, {3.6, 6}, kEnd}},
    {'M', 5, {{0, 6}, {0, 0}, {2.5, 3.2}, {5, 0}, {5, 6}, kEnd}},
    {'N', 4, {{0, 6}, {0, 0}, {4, 6}, {4, 0}, kEnd}},
    {'O', 4, {{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}, kEnd}},
    {'R', 4, {{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2.2}, {3, 3.2}, {0, 3.2}, kEnd, {2, 3.2},
              {4, 6}, kEnd}},
    {'S', 4, {{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6},
              {1, 6}, {0, 5}, kEnd}},
    {'U', 4, {{0, 0}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 0}, kEnd}},
    {'V', 4, {{0, 0}, {2, 6}, {4, 0}, kEnd}},
    {'X', 4, {{0, 0}, {4, 6}, kEnd, {4, 0}, {0, 6}, kEnd}},
    {'#', 4, {{1.2, 0.6}, {1.2, 5.4}, kEnd, {2.8, 0.6}, {2.8, 5.4}, kEnd, {0, 2.1}, {4, 2.1},
              kEnd, {0, 3.9}, {4, 3.9}, kEnd}},
    {'2', 4, {{0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2}, {0, 6}, {4, 6}, kEnd}},
    {' ', 2, {}},
};

const Glyph* Find(char c) {
  for (const Glyph& g : kGlyphs) {
    if (g.code == c) return &g;
  }
  return nullptr;
}

double SegmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

double TextWidth(std::string_view text, const TextStyle& style) {
  double units = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = Find(text[i]);
    if (g == nullptr) continue;
    units += g->width + (i + 1 < text.size() ? style.gap : 0);
  }
  return units * style.unit_x;
}

std::vector<TextPixel> RasterText(std::string_view text, const TextStyle& style, int width,
                                  int height) {
  std::vector<TextPixel> out(static_cast<size_t>(width) * static_cast<size_t>(height));
  const double text_height = 6 * style.unit_y;
  const double reach = style.stroke + style.outline;
  double pen = style.left;
  for (char c : text) {
    const Glyph* g = Find(c);
    if (g == nullptr) continue;
    // The letter's pixel box, widened by the slant and the stroke.
    const int y0 = static_cast<int>(std::floor(style.top - reach));
    const int y1 = static_cast<int>(std::ceil(style.top + text_height + reach));
    const int x0 = static_cast<int>(std::floor(pen - reach));
    const int x1 = static_cast<int>(std::ceil(pen + g->width * style.unit_x + reach +
                                              style.slant * (text_height + reach)));
    for (int y = std::max(0, y0); y <= std::min(height - 1, y1); ++y) {
      for (int x = std::max(0, x0); x <= std::min(width - 1, x1); ++x) {
        // Undo the slant: rows higher up were pushed to the right.
        const double rise = style.top + text_height - (y + 0.5);
        const Point p{x + 0.5 - style.slant * rise, y + 0.5};
        double best = 1e9;
        const Point* previous = nullptr;
        for (const Point& q : g->points) {
          if (q.x < 0) {
            previous = nullptr;
            continue;
          }
          const Point here{pen + q.x * style.unit_x, style.top + q.y * style.unit_y};
          if (previous != nullptr) {
            const Point there{pen + previous->x * style.unit_x,
                              style.top + previous->y * style.unit_y};
            best = std::min(best, SegmentDistance(p, there, here));
          }
          previous = &q;
        }
        TextPixel& px = out[static_cast<size_t>(y) * static_cast<size_t>(width) +
                            static_cast<size_t>(x)];
        if (best <= style.stroke) {
          px.mark = TextMark::kFace;
          px.height = std::clamp((p.y - style.top) / text_height, 0.0, 1.0);
          px.edge = best / style.stroke;
        } else if (best <= reach && px.mark == TextMark::kNone) {
          px.mark = TextMark::kOutline;
        }
      }
    }
    pen += (g->width + style.gap) * style.unit_x;
  }
  return out;
}
