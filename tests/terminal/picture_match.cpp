// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Compares a screenshot of a terminal showing the intro's picture with the
// headless snapshot of the same moment:
//   picture_match REFERENCE.png SCREENSHOT.png
// The picture is found in the screenshot as the bounding box of what is not
// black (the reference's own box maps onto it), must be 4:3 and centred, and
// is compared block by block: the mean colour of each of 40 x 25 blocks, the
// error of a block the largest difference of its three channels (0..255).
// It matches when the mean block error is at most 8 and no more than 2 % of
// the blocks are off by more than 40 (edges, where scalings round differently).
// Prints the figures; status 0 on a match, 1 otherwise, 2 on bad input.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../../tools/png_read.h"

namespace {

constexpr int kBlocksAcross = 40, kBlocksDown = 25;
constexpr double kMeanLimit = 8, kBlockLimit = 40, kBadShare = 0.02;
constexpr int kDark = 24;  // a channel above this is not black

using Picture = PngPixels;

bool Read(const char* path, Picture& p) {
  std::string error;
  return ReadPng(path, p, error);
}

struct Box {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
  int Width() const { return x1 - x0 + 1; }
  int Height() const { return y1 - y0 + 1; }
};

Box Lit(const Picture& p) {
  Box b{p.width, p.height, -1, -1};
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* c = p.At(x, y);
      if (std::max({c[0], c[1], c[2]}) <= kDark) continue;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  }
  return b;
}

void Mean(const Picture& p, double x0, double y0, double x1, double y1, double out[3]) {
  const int ix0 = static_cast<int>(std::ceil(x0)), iy0 = static_cast<int>(std::ceil(y0));
  const int ix1 = std::max(ix0 + 1, static_cast<int>(std::floor(x1))), iy1 = std::max(iy0 + 1, static_cast<int>(std::floor(y1)));
  out[0] = out[1] = out[2] = 0;
  int n = 0;
  for (int y = iy0; y < iy1 && y < p.height; ++y) {
    for (int x = ix0; x < ix1 && x < p.width; ++x) {
      for (int k = 0; k < 3; ++k) out[k] += p.At(x, y)[k];
      ++n;
    }
  }
  for (int k = 0; k < 3; ++k) out[k] /= std::max(n, 1);
}

}  // namespace

int main(int argc, char** argv) {
  Picture reference, shot;
  if (argc != 3 || !Read(argv[1], reference) || !Read(argv[2], shot)) {
    std::fputs("usage: picture_match REFERENCE.png SCREENSHOT.png (both readable PNGs)\n", stderr);
    return 2;
  }
  const Box r = Lit(reference), s = Lit(shot);
  if (r.x1 < 0 || s.x1 < 0) {
    std::printf("nothing lit in %s\n", r.x1 < 0 ? "the reference" : "the screenshot");
    return 1;
  }
  // The reference is 640 x 400 for a 4:3 screen: its pixels are 1.2 times as tall as wide.
  const double pixel_aspect = (static_cast<double>(reference.width) / reference.height) / (4.0 / 3.0);
  const double want_aspect = static_cast<double>(r.Width()) / (r.Height() * pixel_aspect);
  const double got_aspect = static_cast<double>(s.Width()) / s.Height();
  // The whole picture box in the screenshot, from where the lit part sits in the reference.
  const double scale = static_cast<double>(s.Width()) / r.Width();
  const double box_x = s.x0 - r.x0 * scale, box_w = reference.width * scale;
  const double box_y = s.y0 - r.y0 * scale * pixel_aspect, box_h = reference.height * scale * pixel_aspect;
  const double off_centre = std::max(std::fabs(box_x + box_w / 2 - shot.width / 2.0),
                                     std::fabs(box_y + box_h / 2 - shot.height / 2.0));
  double sum = 0, worst = 0;
  int bad = 0;
  for (int by = 0; by < kBlocksDown; ++by) {
    for (int bx = 0; bx < kBlocksAcross; ++bx) {
      double want[3], got[3];
      Mean(reference, bx * reference.width / double(kBlocksAcross), by * reference.height / double(kBlocksDown),
           (bx + 1) * reference.width / double(kBlocksAcross), (by + 1) * reference.height / double(kBlocksDown), want);
      Mean(shot, box_x + bx * box_w / kBlocksAcross, box_y + by * box_h / kBlocksDown,
           box_x + (bx + 1) * box_w / kBlocksAcross, box_y + (by + 1) * box_h / kBlocksDown, got);
      double e = 0;
      for (int k = 0; k < 3; ++k) e = std::max(e, std::fabs(want[k] - got[k]));
      sum += e;
      worst = std::max(worst, e);
      bad += e > kBlockLimit;
    }
  }
  const double mean = sum / (kBlocksAcross * kBlocksDown);
  const bool shape = std::fabs(got_aspect / want_aspect - 1) <= 0.02 && off_centre <= std::max(box_w, box_h) * 0.02;
  const bool match = shape && mean <= kMeanLimit && bad <= kBadShare * kBlocksAcross * kBlocksDown;
  std::printf("picture %.0fx%.0f at %.0f,%.0f in %dx%d (aspect %.3f, want %.3f; %.0f px off centre): "
              "mean block error %.1f, worst %.0f, %d of %d blocks over %.0f: %s\n",
              box_w, box_h, box_x, box_y, shot.width, shot.height, got_aspect, want_aspect, off_centre, mean, worst,
              bad, kBlocksAcross * kBlocksDown, kBlockLimit, match ? "match" : "no match");
  return match ? 0 : 1;
}
