// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/window/video.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "frontends/window/fullscreen.h"
#include "render/render.h"
#include "render/scale.h"
#include "render/screen_picture.h"

// The window's icon, from the build (tools/icon).
extern const int kWindowIconSize;
extern const uint8_t kWindowIconRgb[];

namespace {

constexpr const char* kTitle = "Glimmervoxhaven Issue #2";

// The picture goes straight into the window's own surface (shared memory on
// X11), and only the rectangles that changed are sent to the display: an idle
// menu whose cursor blinks costs a few hundred pixels a blink.
struct {
  SDL_Window* window = nullptr;
  SDL_Surface* canvas = nullptr;  // when the window's surface is not 0x00RRGGBB
  ScaleMap map;
  int output_width = 0, output_height = 0;
  uint64_t min_interval_us = pc::kRetracePeriodUs;
  bool invalid = true;
  ScreenPicture picture;  // what the window shows, at the source's size
} state = {};

// The default size: 960 x 720, or the largest multiple of 320 x 240 that fits.
void DefaultSize(int& width, int& height) {
  SDL_Rect usable{0, 0, 960, 800};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 960, 800};
  int k = 3;
  while (k > 1 && (320 * k > usable.w || 240 * k + 48 > usable.h)) --k;  // room for a title bar
  width = 320 * k;
  height = 240 * k;
}

// Where the scaled pixels go: the window's surface itself when it holds
// 0x00RRGGBB pixels, else a canvas of that format blitted onto it.
SDL_Surface* Target(SDL_Surface* surface) {
  const Uint32 format = surface->format->format;
  if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) return surface;
  if (state.canvas == nullptr || state.canvas->w != surface->w || state.canvas->h != surface->h) {
    if (state.canvas != nullptr) SDL_FreeSurface(state.canvas);
    state.canvas = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
  }
  return state.canvas;
}

// Scales the dirty source rectangles into the window and sends them to the
// display; after a resize, an uncovering or a change of mode, the whole window.
bool Draw(const std::vector<Rect>& dirty, int source_width, int source_height) {
  SDL_Surface* surface = SDL_GetWindowSurface(state.window);
  if (surface == nullptr) return false;
  SDL_Surface* target = Target(surface);
  if (target == nullptr) return false;
  const bool whole = state.invalid || surface->w != state.output_width || surface->h != state.output_height ||
                     state.map.source_width != source_width || state.map.source_height != source_height;
  if (whole) {
    int width = surface->w, height = surface->h;
    ClipToShownSize(state.window, width, height);
    state.map = MakeScaleMap(source_width, source_height, width, height);
    state.output_width = surface->w;
    state.output_height = surface->h;
  }
  std::vector<SDL_Rect> sent;
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  auto* pixels = static_cast<uint32_t*>(target->pixels);
  const int pitch = target->pitch / 4;
  if (whole) {
    SDL_FillRect(target, nullptr, 0);
    const Rect& b = state.map.box;
    Scale(state.map, state.picture.pixels.data(), pixels, pitch, b);
    sent.push_back(SDL_Rect{0, 0, surface->w, surface->h});
  } else {
    for (const Rect& r : dirty) {
      const Rect out = OutputRect(state.map, r);
      if (out.w <= 0 || out.h <= 0) continue;
      Scale(state.map, state.picture.pixels.data(), pixels, pitch, out);
      sent.push_back(SDL_Rect{out.x, out.y, out.w, out.h});
    }
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (target != surface) {
    for (SDL_Rect r : sent) SDL_BlitSurface(target, &r, surface, &r);
  }
  if (sent.empty()) return true;
  const int result = whole ? SDL_UpdateWindowSurface(state.window)
                           : SDL_UpdateWindowSurfaceRects(state.window, sent.data(), static_cast<int>(sent.size()));
  state.invalid = result != 0;  // a surface lost to a resize: all again next time
  return result == 0;
}

// The program's icon (made at build time from the intro picture) on the window.
void SetIcon(SDL_Window* window) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(kWindowIconRgb), kWindowIconSize, kWindowIconSize, 24, kWindowIconSize * 3,
      SDL_PIXELFORMAT_RGB24);
  if (icon == nullptr) return;  // no icon is no reason not to read
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

bool OpenVideo(bool fullscreen, std::string& error) {
  int width = 960, height = 720;
  DefaultSize(width, height);
  const Uint32 flags =
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fullscreen ? FullscreenCreateFlags() : 0u);
  state.window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (state.window == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(state.window, 320, 240);
  SetIcon(state.window);
  if (SDL_GetWindowSurface(state.window) == nullptr) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    CloseVideo();
    return false;
  }
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(state.window, &mode) == 0 && mode.refresh_rate > 0) {
    state.min_interval_us =
        std::max<uint64_t>(pc::kRetracePeriodUs, 1000000 / static_cast<uint64_t>(mode.refresh_rate));
  }
  if (fullscreen) {
    FinishOpeningFullscreen(state.window);
    SDL_ShowCursor(SDL_DISABLE);
  }
  state.picture.shown = false;
  state.invalid = true;
  return true;
}

void CloseVideo() {
  if (state.canvas != nullptr) SDL_FreeSurface(state.canvas);
  if (state.window != nullptr) SDL_DestroyWindow(state.window);
  state.canvas = nullptr;
  state.window = nullptr;
}

void ToggleFullscreen() {
  if (state.window == nullptr) return;
  const bool full = IsFullscreen(state.window);
  SetFullscreen(state.window, !full);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  state.invalid = true;
}

void SetWindowNote(const std::string& note) {
  if (state.window == nullptr) return;
  const std::string title = note.empty() ? std::string(kTitle) : std::string(kTitle) + " - " + note;
  SDL_SetWindowTitle(state.window, title.c_str());
}

void InvalidateVideo() { state.invalid = true; }

namespace {

class WindowVideo final : public Display {
 public:
  bool Changed(const pc::Screen& screen, uint64_t frame) override {
    return state.invalid || PictureChanged(state.picture, screen, frame);
  }

  bool Present(const pc::Screen& screen, uint64_t frame, bool force) override {
    if (state.window == nullptr || (!force && !Changed(screen, frame))) return false;
    std::vector<Rect> dirty;
    UpdatePicture(state.picture, screen, frame, dirty);
    if (force) state.invalid = true;
    Draw(dirty, state.picture.width, state.picture.height);
    return true;
  }

  uint64_t MinPresentIntervalUs() const override { return state.min_interval_us; }
};

}  // namespace

Display& WindowDisplay() {
  static WindowVideo display;
  return display;
}
