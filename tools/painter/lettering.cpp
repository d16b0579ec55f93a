// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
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

// Chamfered capitals, condensed so fifteen letters with thick strokes fit across the
// screen: corners cut by about a unit, the style of chrome logos.
const Glyph kGlyphs[] = {
    {'A', 4, {{0, 6}, {0, 1.2}, {1, 0}, {3, 0}, {4, 1.2}, {4, 6}, kEnd, {0, 3.3}, {4, 3.3}, kEnd}},
    {'E', 3.6, {{3.6, 0}, {0, 0}, {0, 6}, {3.6, 6}, kEnd, {0, 3}, {3, 3}, kEnd}},
    {'G', 4, {{4, 1.5}, {4, 0.3}, {3.7, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.6},
              {3.3, 3.6}, kEnd}},
    {'H', 4, {{0, 0}, {0, 6}, kEnd, {4, 0}, {4, 6}, kEnd, {0, 3}, {4, 3}, kEnd}},
    {'I', 0, {{0, 0}, {0, 6}, kEnd}},
    {'L', 3.4, {{0, 0}, {0, 6}, {3.4, 6}, kEnd}},
    {'M', 6, {{0, 6}, {0, 0}, {3, 3.6}, {6, 0}, {6, 6}, kEnd}},
    {'N', 4.4, {{0, 6}, {0, 0}, {4.4, 6}, {4.4, 0}, kEnd}},
    {'O', 4, {{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}, kEnd}},
    {'R', 4, {{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2.2}, {3, 3.2}, {0, 3.2}, kEnd, {2.2, 3.2},
              {4, 6}, kEnd}},
    {'S', 4, {{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6},
              {1, 6}, {0, 5}, kEnd}},
    {'U', 4, {{0, 0}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 0}, kEnd}},
    {'V', 4.4, {{0, 0}, {2.2, 6}, {4.4, 0}, kEnd}},
    {'X', 4.4, {{0, 0}, {4.4, 6}, kEnd, {4.4, 0}, {0, 6}, kEnd}},
    {'#', 5, {{1.2, 0.4}, {1.2, 5.6}, kEnd, {3.8, 0.4}, {3.8, 5.6}, kEnd, {0, 1.8}, {5, 1.8},
              kEnd, {0, 4.2}, {5, 4.2}, kEnd}},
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
  const int margin = static_cast<int>(std::ceil(style.stroke + style.outline + style.close)) + 1;
  const int reach_close = static_cast<int>(std::ceil(style.close));
  const int reach_outline = static_cast<int>(std::ceil(style.outline));
  double pen = style.left;
  for (char c : text) {
    const Glyph* g = Find(c);
    if (g == nullptr) continue;
    // The letter's pixel box, widened by the slant, the stroke and the outline.
    const int y0 = static_cast<int>(std::floor(style.top)) - margin;
    const int x0 = static_cast<int>(std::floor(pen)) - margin;
    const int bw = static_cast<int>(std::ceil(g->width * style.unit_x +
                                              style.slant * text_height)) + 2 * margin + 1;
    const int bh = static_cast<int>(std::ceil(text_height)) + 2 * margin + 1;
    auto at = [bw](int x, int y) { return static_cast<size_t>(y * bw + x); };
    std::vector<double> distance(static_cast<size_t>(bw * bh), 1e9);
    for (int y = 0; y < bh; ++y) {
      for (int x = 0; x < bw; ++x) {
        // Undo the slant: rows higher up were pushed to the right.
        const double rise = style.top + text_height - (y0 + y + 0.5);
        const Point p{x0 + x + 0.5 - style.slant * rise, y0 + y + 0.5};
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
            distance[at(x, y)] = std::min(distance[at(x, y)], SegmentDistance(p, there, here));
          }
          previous = &q;
        }
      }
    }
    // Closing: grow the strokes by the closing width, then shrink them back; what
    // was a narrow gap between two strokes stays filled.
    auto grow = [&](const std::vector<bool>& from, double radius, int reach) {
      std::vector<bool> to(from.size(), false);
      for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
          for (int dy = -reach; dy <= reach && !to[at(x, y)]; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
              const int sx = x + dx, sy = y + dy;
              if (dx * dx + dy * dy > radius * radius || sx < 0 || sy < 0 || sx >= bw || sy >= bh)
                continue;
              if (from[at(sx, sy)]) {
                to[at(x, y)] = true;
                break;
              }
            }
      return to;
    };
    std::vector<bool> stroke(distance.size()), inverse(distance.size());
    for (size_t i = 0; i < distance.size(); ++i) stroke[i] = distance[i] <= style.stroke;
    const std::vector<bool> grown = grow(stroke, style.close, reach_close);
    for (size_t i = 0; i < grown.size(); ++i) inverse[i] = !grown[i];
    std::vector<bool> face = grow(inverse, style.close, reach_close);
    for (size_t i = 0; i < face.size(); ++i) face[i] = !face[i] || stroke[i];
    const std::vector<bool> ring = grow(face, style.outline, reach_outline);
    for (int y = 0; y < bh; ++y) {
      for (int x = 0; x < bw; ++x) {
        const int ox = x0 + x, oy = y0 + y;
        if (ox < 0 || oy < 0 || ox >= width || oy >= height) continue;
        TextPixel& px = out[static_cast<size_t>(oy) * static_cast<size_t>(width) +
                            static_cast<size_t>(ox)];
        if (face[at(x, y)]) {
          px.mark = TextMark::kFace;
          px.height = std::clamp((oy + 0.5 - style.top) / text_height, 0.0, 1.0);
          px.edge = std::min(1.0, distance[at(x, y)] / style.stroke);
        } else if (ring[at(x, y)] && px.mark == TextMark::kNone) {
          px.mark = TextMark::kOutline;
        }
      }
    }
    pen += (g->width + style.gap) * style.unit_x;
  }
  return out;
}
