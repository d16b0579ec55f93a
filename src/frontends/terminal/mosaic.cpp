// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/mosaic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "frontends/terminal/colours.h"

namespace {

// A mosaic pixel with any channel this light is lit when there are no colours.
constexpr int kLitLuma = 64;
constexpr char kAsciiRamp[] = " .:-=+*#%@";

// Colours as sums of their three components, 0..1 each. The sums and the
// errors are taken in the terminal's own values (sRGB), not in linear light:
// measured in bench/ against the picture, linear light made every mosaic
// further from it, both as a screenshot averages it and as the eye mixes it.
struct Sum3 {
  double r = 0, g = 0, b = 0;
};

uint32_t ToRgb(const Sum3& sum, double weight) {
  if (weight <= 0) return 0;
  const auto byte = [&](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v / weight, 0.0, 1.0) * 255.0)); };
  return byte(sum.r) << 16 | byte(sum.g) << 8 | byte(sum.b);
}

// One part of a cell (a sextant, a quadrant, a half): the colours of the
// frame-buffer pixels under it, summed by the area each covers.
struct Part {
  Sum3 sum;
  double weight = 0;
};

// |S|^2 / W: what a group of parts contributes (the larger, the less squared
// error from the group's mean).
double Score(const Sum3& s, double w) { return w > 0 ? (s.r * s.r + s.g * s.g + s.b * s.b) / w : 0; }

// The two groups of a cell's parts with the least squared error from their
// means (the colours the cell then shows): every split with part 0 in the
// foreground group is tried. With the parts where the terminal draws them and
// each frame-buffer pixel counted by the area it covers, outlines stay where
// the picture has them.
unsigned BestSplit(const Part* parts, int n, uint32_t& fg, uint32_t& bg) {
  double best_score = -1;
  unsigned best = 0;
  const unsigned all = (1u << n) - 1;
  Sum3 total;
  double total_weight = 0;
  for (int k = 0; k < n; ++k) {
    total.r += parts[k].sum.r, total.g += parts[k].sum.g, total.b += parts[k].sum.b;
    total_weight += parts[k].weight;
  }
  for (unsigned mask = 1; mask <= all; mask += 2) {
    Sum3 in;
    double w = 0;
    for (int k = 0; k < n; ++k) {
      if ((mask >> k & 1) == 0) continue;
      in.r += parts[k].sum.r, in.g += parts[k].sum.g, in.b += parts[k].sum.b;
      w += parts[k].weight;
    }
    const Sum3 out{total.r - in.r, total.g - in.g, total.b - in.b};
    const double score = Score(in, w) + Score(out, total_weight - w);
    if (score > best_score + 1e-12) {
      best_score = score;
      best = mask;
      fg = ToRgb(in, w);
      bg = ToRgb(out, total_weight - w);
    }
  }
  if (best == all) {  // one colour: a blank in it
    bg = fg;
    fg = 0;
    return 0;
  }
  if (fg == bg) {  // the two groups came out alike: a blank is the same to see
    fg = 0;
    return 0;
  }
  return best;
}

// Where the k-th of `parts` boundaries falls in a cell, 0..1: at the pixel
// where the terminal starts drawing that part of a block character (pixel y
// of h belongs to part y * parts / h), or at the exact fraction when the cell
// size is not known.
double PartEdge(int k, int parts, int cell_px) {
  if (cell_px <= 0) return static_cast<double>(k) / parts;
  return static_cast<double>((k * cell_px + parts - 1) / parts) / cell_px;
}

}  // namespace

char32_t MosaicGlyph(PictureMode mode, unsigned mask) {
  static constexpr char32_t kQuadrants[16] = {U' ',   0x2598, 0x259D, 0x2580, 0x2596, 0x258C, 0x259E, 0x259B,
                                              0x2597, 0x259A, 0x2590, 0x259C, 0x2584, 0x2599, 0x259F, 0x2588};
  switch (mode) {
    case PictureMode::kHalves: {
      static constexpr char32_t kHalves[4] = {U' ', kUpperHalf, 0x2584, kFullBlock};
      return kHalves[mask & 3];
    }
    case PictureMode::kQuadrants: return kQuadrants[mask & 15];
    case PictureMode::kSextants:
      mask &= 63;
      if (mask == 0) return U' ';
      if (mask == 63) return kFullBlock;
      if (mask == 21) return 0x258C;  // the left and right halves are Block Elements
      if (mask == 42) return 0x2590;
      return 0x1FB00 + mask - 1 - (mask > 21 ? 1 : 0) - (mask > 42 ? 1 : 0);
    default: break;
  }
  return mask != 0 ? kFullBlock : U' ';
}

MosaicBox FitMosaic(int columns, int rows, const TermLook& look) {
  MosaicBox box;
  switch (look.pictures) {
    case PictureMode::kQuadrants: box.across = 2, box.down = 2; break;
    case PictureMode::kSextants: box.across = 2, box.down = 3; break;
    case PictureMode::kAscii: box.across = 1, box.down = 1; break;
    default: box.across = 1, box.down = 2; break;
  }
  const bool known = PlausibleCell(look.cell_width_px, look.cell_height_px);
  const int cell_w = known ? look.cell_width_px : 1, cell_h = known ? look.cell_height_px : 2;
  // Within the largest drawn area and plausible cells every product here fits an int.
  columns = std::clamp(columns, 1, kMaxDrawnColumns);
  rows = std::clamp(rows, 1, kMaxDrawnRows);
  box.columns = std::max(1, std::min(columns, rows * cell_h * 4 / (3 * cell_w)));
  box.pixel_rows = std::max(1, std::min(rows * box.down, box.columns * cell_w * 3 * box.down / (4 * cell_h)));
  box.left = (columns - box.columns) / 2;
  box.top = (rows - (box.pixel_rows + box.down - 1) / box.down) / 2;
  return box;
}

void ComposeMosaic(const pc::Screen& screen, const TermLook& look, TermFrame& frame) {
  const MosaicBox box = FitMosaic(frame.columns, frame.rows, look);
  std::array<Sum3, 256> colours{};
  for (int entry = 0; entry < 256; ++entry) {
    const uint32_t c = DacColour(*screen.dac, entry);
    colours[static_cast<size_t>(entry)] = {(c >> 16) / 255.0, (c >> 8 & 0xFF) / 255.0, (c & 0xFF) / 255.0};
  }
  // The parts' edges in frame-buffer pixels: across the box's columns, and
  // down its cell rows (the picture is pixel_rows mosaic pixels tall; below
  // it, to the last cell row's end, is black).
  const bool known = look.cell_width_px > 0 && look.cell_height_px > 0;
  const int n = box.across * box.down;
  std::vector<double> x_edges, y_edges;
  for (int column = 0; column < box.columns; ++column) {
    const double x0 = column * static_cast<double>(pc::kFrameWidth) / box.columns;
    const double x1 = (column + 1) * static_cast<double>(pc::kFrameWidth) / box.columns;
    for (int k = 0; k < box.across; ++k) x_edges.push_back(x0 + (x1 - x0) * PartEdge(k, box.across, known ? look.cell_width_px : 0));
  }
  x_edges.push_back(pc::kFrameWidth);
  const int cell_rows = (box.pixel_rows + box.down - 1) / box.down;
  const double cell_source_height = static_cast<double>(pc::kFrameHeight) * box.down / box.pixel_rows;
  for (int row = 0; row < cell_rows; ++row) {
    for (int k = 0; k < box.down; ++k) {
      y_edges.push_back((row + PartEdge(k, box.down, known ? look.cell_height_px : 0)) * cell_source_height);
    }
  }
  y_edges.push_back(cell_rows * cell_source_height);
  // The colours under [x0, x1) x [y0, y1) of the frame buffer; what lies below
  // its last row counts as black.
  const auto gather = [&](double x0, double x1, double y0, double y1) {
    Part part;
    part.weight = (x1 - x0) * (y1 - y0);
    for (int sy = static_cast<int>(y0); sy < std::min(pc::kFrameHeight, static_cast<int>(std::ceil(y1))); ++sy) {
      const double h = std::min(y1, sy + 1.0) - std::max(y0, static_cast<double>(sy));
      if (h <= 0) continue;
      const uint8_t* line = screen.pixels + sy * pc::kFrameWidth;
      for (int sx = static_cast<int>(x0); sx < std::min(pc::kFrameWidth, static_cast<int>(std::ceil(x1))); ++sx) {
        const double w = (std::min(x1, sx + 1.0) - std::max(x0, static_cast<double>(sx))) * h;
        if (w <= 0) continue;
        const Sum3& l = colours[line[sx]];
        part.sum.r += w * l.r, part.sum.g += w * l.g, part.sum.b += w * l.b;
      }
    }
    return part;
  };
  const bool colour = look.colours != ColourDepth::kNone;
  for (int cell_row = 0; cell_row < cell_rows; ++cell_row) {
    const int row = box.top + cell_row;
    if (row < 0 || row >= frame.rows) continue;
    for (int column = 0; column < box.columns; ++column) {
      Part parts[6];
      for (int k = 0; k < n; ++k) {
        const size_t xi = static_cast<size_t>(column * box.across + k % box.across);
        const size_t yi = static_cast<size_t>(cell_row * box.down + k / box.across);
        parts[k] = gather(x_edges[xi], x_edges[xi + 1], y_edges[yi], y_edges[yi + 1]);
      }
      TermCell& cell = frame.At(box.left + column, row);
      cell = TermCell{};
      if (look.pictures == PictureMode::kAscii) {
        const uint32_t mean = ToRgb(parts[0].sum, parts[0].weight);
        if (colour) {
          cell.bg = mean;
        } else {
          // (On a light background the ink is dark: the densest glyph where the picture is darkest.)
          const int luma = look.light_background ? 255 - Luma(mean) : Luma(mean);
          cell.glyph = static_cast<char32_t>(kAsciiRamp[luma * static_cast<int>(sizeof kAsciiRamp - 1) / 256]);
        }
        continue;
      }
      if (colour) {
        cell.glyph = MosaicGlyph(look.pictures, BestSplit(parts, n, cell.fg, cell.bg));
      } else {
        // The terminal's own pen where the picture is light; on a light
        // background, where it is dark, lest the picture show as its negative.
        unsigned mask = 0;
        for (int k = 0; k < n; ++k) {
          const bool lit = Luma(ToRgb(parts[k].sum, parts[k].weight)) >= kLitLuma;
          mask |= (lit != look.light_background ? 1u : 0u) << k;
        }
        cell.glyph = MosaicGlyph(look.pictures, mask);
      }
    }
  }
  frame.cursor_visible = false;
}
