// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/web/video.h"

#include <algorithm>
#include <vector>

#include "frontends/web/page.h"
#include "render/scale.h"
#include "render/screen_picture.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000;

struct {
  ScreenPicture picture;  // what the canvas shows, at the source's size
  ScaleMap map;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // the canvas's pixels, as the page's ImageData holds them
} state = {};

// The scaler's 0x00RRGGBB to the canvas's bytes R, G, B, A (0xAABBGGRR).
void ToCanvasOrder(const Rect& r) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    uint32_t* p = &state.pixels[static_cast<size_t>(y * state.width + r.x)];
    for (int x = 0; x < r.w; ++x, ++p) {
      *p = kOpaqueBlack | (*p >> 16 & 0xFF) | (*p & 0xFF00) | (*p & 0xFF) << 16;
    }
  }
}

void Draw(const Rect& r) {
  Scale(state.map, state.picture.pixels.data(), state.pixels.data(), state.width, r);
  ToCanvasOrder(r);
}

void Send(const Rect& r) { page::Blit(state.pixels.data(), state.width, state.height, r.x, r.y, r.w, r.h); }

bool Resized(int& width, int& height) {
  page::CanvasSize(width, height);
  return width != state.width || height != state.height;
}

}  // namespace

namespace {

class CanvasVideo final : public Display {
 public:
  bool Changed(const pc::Screen& screen, uint64_t frame) override {
    int width = 0, height = 0;
    return Resized(width, height) || PictureChanged(state.picture, screen, frame);
  }

  bool Present(const pc::Screen& screen, uint64_t frame, bool force) override {
    int width = 0, height = 0;
    const bool resized = Resized(width, height);
    if (width <= 0 || height <= 0) return false;
    if (!force && !resized && !PictureChanged(state.picture, screen, frame)) return false;
    std::vector<Rect> dirty;
    UpdatePicture(state.picture, screen, frame, dirty);
    if (force || resized || state.map.source_width != state.picture.width ||
        state.map.source_height != state.picture.height) {
      state.width = width;
      state.height = height;
      state.pixels.assign(static_cast<size_t>(width * height), kOpaqueBlack);
      state.map = MakeScaleMap(state.picture.width, state.picture.height, width, height);
      // The bars around the 4:3 box (a pixel or two where the page's box rounds) stay black.
      Draw(state.map.box);
      Send(Rect{0, 0, width, height});
    } else {
      for (const Rect& r : dirty) {
        const Rect out = OutputRect(state.map, r);
        if (out.w <= 0 || out.h <= 0) continue;
        Draw(out);
        Send(out);
      }
    }
    page::FrameDone();
    return true;
  }

  uint64_t MinPresentIntervalUs() const override {
    return std::max(pc::kRetracePeriodUs, page::DisplayIntervalUs());
  }
};

}  // namespace

Display& CanvasDisplay() {
  static CanvasVideo display;
  return display;
}
