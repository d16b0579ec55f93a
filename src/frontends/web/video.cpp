// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/web/video.h"

#include <algorithm>
#include <array>
#include <vector>

#include "frontends/web/flash.h"
#include "frontends/web/page.h"
#include "render/scale.h"
#include "render/screen_picture.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000;

struct {
  std::array<uint8_t, 768> softened = {};  // the DAC as shown when the flash is softened
  ScreenPicture picture;  // what the canvas shows, at the source's size
  std::vector<uint32_t> sent;  // the picture's pixels as last scaled and sent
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

// The parts of source rectangle `r` whose pixels differ from what was sent,
// as bands of rows; `sent` is brought up to date. A palette change marks the
// whole picture, though often only a few rows change with it (the intro's
// words, in eight rows): those alone are scaled and sent.
void ChangedBands(const Rect& r, std::vector<Rect>& bands) {
  const int width = state.picture.width;
  int first = -1;  // of the band being gathered
  int left = r.x + r.w, right = r.x;
  auto close = [&](int end) {
    if (first >= 0) bands.push_back(Rect{left, first, right - left, end - first});
    first = -1;
    left = r.x + r.w;
    right = r.x;
  };
  for (int y = r.y; y < r.y + r.h; ++y) {
    const size_t row = static_cast<size_t>(y * width);
    const uint32_t* now = &state.picture.pixels[row];
    uint32_t* was = &state.sent[row];
    int x0 = r.x;
    while (x0 < r.x + r.w && now[x0] == was[x0]) ++x0;
    if (x0 == r.x + r.w) {
      close(y);
      continue;
    }
    int x1 = r.x + r.w;
    while (now[x1 - 1] == was[x1 - 1]) --x1;
    std::copy(now + x0, now + x1, was + x0);
    if (first < 0) first = y;
    left = std::min(left, x0);
    right = std::max(right, x1);
  }
  close(r.y + r.h);
}

void Send(const Rect& r) { page::Blit(state.pixels.data(), state.width, state.height, r.x, r.y, r.w, r.h); }

// The screen as it is shown: for a reader who asks for reduced motion, the
// intro's flash to white goes through a dark grey (the magazine's own timing
// and colours are unchanged; only what the canvas shows).
pc::Screen Shown(const pc::Screen& screen) {
  if (screen.mode != pc::VideoMode::kGraphics || !page::ReducedMotion()) return screen;
  state.softened = SoftenFlash(*screen.dac);
  pc::Screen shown = screen;
  shown.dac = &state.softened;
  return shown;
}

bool Resized(int& width, int& height) {
  page::CanvasSize(width, height);
  return width != state.width || height != state.height;
}

class CanvasVideo final : public Display {
 public:
  // A change waits to be shown and the display is ready for it (if not, the
  // page wakes the host when the display has drawn the frame before).
  bool Changed(const pc::Screen& machine_screen, uint64_t frame) override {
    const pc::Screen screen = Shown(machine_screen);
    int width = 0, height = 0;
    if (!Resized(width, height) && !PictureChanged(state.picture, screen, frame)) return false;
    return page::DisplayReady();
  }

  bool Present(const pc::Screen& machine_screen, uint64_t frame, bool force) override {
    // One frame for each the display draws: a picture handed over sooner would
    // never be seen (the next takes its place before the display's frame comes).
    if (!force && !page::DisplayReady()) return false;
    const pc::Screen screen = Shown(machine_screen);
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
      state.sent = state.picture.pixels;
    } else {
      std::vector<Rect> bands;
      for (const Rect& r : dirty) ChangedBands(r, bands);
      for (const Rect& r : bands) {
        const Rect out = OutputRect(state.map, r);
        if (out.w <= 0 || out.h <= 0) continue;
        Draw(out);
        Send(out);
      }
    }
    page::FrameDone();
    return true;
  }

  // A retrace: a slower display is kept up with by Present, which waits for its frames.
  uint64_t MinPresentIntervalUs() const override { return pc::kRetracePeriodUs; }
};

}  // namespace

Display& CanvasDisplay() {
  static CanvasVideo display;
  return display;
}
