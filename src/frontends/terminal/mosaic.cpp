// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/mosaic.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "frontends/terminal/colours.h"

namespace {

// A mosaic pixel with any channel this light is lit when there are no colours.
constexpr int kLitLuma = 64;
constexpr char kAsciiRamp[] = " .:-=+*#%@";

struct Sum {
  uint64_t r = 0, g = 0, b = 0;
  int n = 0;
  void Add(uint32_t c) {
    r += c >> 16;
    g += c >> 8 & 0xFF;
    b += c & 0xFF;
    ++n;
  }
  uint32_t Mean() const {
    if (n == 0) return 0;
    const auto k = static_cast<uint64_t>(n);
    return static_cast<uint32_t>(r / k << 16 | g / k << 8 | b / k);
  }
  // |S|^2 / n: what a group contributes (the larger, the less error).
  double Score() const {
    if (n == 0) return 0;
    return (static_cast<double>(r) * static_cast<double>(r) + static_cast<double>(g) * static_cast<double>(g) +
            static_cast<double>(b) * static_cast<double>(b)) / n;
  }
};

void Span(int i, int count, int size, int& from, int& to) {
  from = i * size / count;
  to = std::max(from + 1, (i + 1) * size / count);
}

// The two groups of a cell's pixels with the least squared error from their
// means: every split with pixel 0 in the foreground group is tried.
unsigned BestSplit(const uint32_t* pixels, int n, uint32_t& fg, uint32_t& bg) {
  bool uniform = true;
  for (int k = 1; k < n; ++k) uniform = uniform && pixels[k] == pixels[0];
  if (uniform) {
    fg = 0;
    bg = pixels[0];
    return 0;
  }
  double best_score = -1;
  unsigned best = 0;
  const unsigned all = (1u << n) - 1;
  for (unsigned mask = 1; mask < all; mask += 2) {
    Sum in, out;
    for (int k = 0; k < n; ++k) ((mask >> k & 1) != 0 ? in : out).Add(pixels[k]);
    const double score = in.Score() + out.Score();
    if (score > best_score) {
      best_score = score;
      best = mask;
      fg = in.Mean();
      bg = out.Mean();
    }
  }
  if (fg == bg) {  // the two groups came out alike: a blank is the same to see
    fg = 0;
    return 0;
  }
  return best;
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
  const int width = box.columns * box.across;  // in mosaic pixels
  uint32_t colours[256];
  for (int entry = 0; entry < 256; ++entry) colours[entry] = DacColour(*screen.dac, entry);
  std::vector<int> x_from(static_cast<size_t>(width)), x_to(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) Span(x, width, pc::kFrameWidth, x_from[static_cast<size_t>(x)], x_to[static_cast<size_t>(x)]);
  // One row of mosaic pixels, each the mean of the frame-buffer pixels under it.
  std::vector<uint32_t> line(static_cast<size_t>(width * box.down));
  const auto pixel_row = [&](int y, uint32_t* out) {
    if (y >= box.pixel_rows) {
      std::fill(out, out + width, 0u);
      return;
    }
    int y0, y1;
    Span(y, box.pixel_rows, pc::kFrameHeight, y0, y1);
    for (int x = 0; x < width; ++x) {
      Sum sum;
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x_from[static_cast<size_t>(x)]; sx < x_to[static_cast<size_t>(x)]; ++sx) {
          sum.Add(colours[screen.pixels[sy * pc::kFrameWidth + sx]]);
        }
      }
      out[x] = sum.Mean();
    }
  };
  const bool colour = look.colours != ColourDepth::kNone;
  const int n = box.across * box.down;
  for (int cell_row = 0; cell_row * box.down < box.pixel_rows; ++cell_row) {
    const int row = box.top + cell_row;
    if (row < 0 || row >= frame.rows) continue;
    for (int k = 0; k < box.down; ++k) pixel_row(cell_row * box.down + k, &line[static_cast<size_t>(k * width)]);
    for (int column = 0; column < box.columns; ++column) {
      uint32_t pixels[6];
      for (int k = 0; k < n; ++k) {
        pixels[k] = line[static_cast<size_t>((k / box.across) * width + column * box.across + k % box.across)];
      }
      TermCell& cell = frame.At(box.left + column, row);
      cell = TermCell{};
      if (look.pictures == PictureMode::kAscii) {
        if (colour) {
          cell.bg = pixels[0];
        } else {
          const int level = Luma(pixels[0]) * static_cast<int>(sizeof kAsciiRamp - 1) / 256;
          cell.glyph = static_cast<char32_t>(kAsciiRamp[level]);
        }
        continue;
      }
      if (colour) {
        cell.glyph = MosaicGlyph(look.pictures, BestSplit(pixels, n, cell.fg, cell.bg));
      } else {
        unsigned mask = 0;
        for (int k = 0; k < n; ++k) mask |= (Luma(pixels[k]) >= kLitLuma ? 1u : 0u) << k;
        cell.glyph = MosaicGlyph(look.pictures, mask);
      }
    }
  }
  frame.cursor_visible = false;
}
