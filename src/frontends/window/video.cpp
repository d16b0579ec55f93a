#include "frontends/window/video.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "frontends/window/fullscreen.h"
#include "render/render.h"
#include "render/scale.h"

// The window's icon, from the build (tools/icon).
extern const int kWindowIconSize;
extern const uint8_t kWindowIconRgb[];

namespace {

constexpr int kTextWidth = pc::kTextColumns * kCellWidth;  // 720
constexpr int kTextHeight = pc::kTextRows * kCellHeight;   // 400
constexpr uint64_t kRetracePeriodUs = 1000000000 / 70086;  // 14 268
constexpr const char* kTitle = "Glimmervoxhaven Issue #2";

// The picture goes straight into the window's own surface (shared memory on
// X11), and only the rectangles that changed are sent to the display: an idle
// menu whose cursor blinks costs a few hundred pixels a blink.
struct {
  SDL_Window* window = nullptr;
  SDL_Surface* canvas = nullptr;  // when the window's surface is not 0x00RRGGBB
  ScaleMap map;
  int output_width = 0, output_height = 0;
  std::vector<uint32_t> source;  // the screen as 0x00RRGGBB, 720 x 400 or 320 x 200
  uint64_t min_interval_us = kRetracePeriodUs;

  // What the window shows.
  bool shown = false;
  bool invalid = true;
  pc::VideoMode mode = pc::VideoMode::kText;
  std::array<uint8_t, pc::kTextPageBytes> text{};
  std::array<uint8_t, pc::kFrameBytes> frame{};
  std::array<uint8_t, 768> dac{};
  pc::CursorState cursor{};
  bool cursor_drawn = false;  // visible and in the on phase
  bool blink = false;
  Image text_image;
} state = {};

bool CursorDrawn(const pc::Screen& screen, uint64_t frame) {
  return screen.cursor.Visible() && CursorPhaseOn(frame);
}

bool SameCursor(const pc::CursorState& a, const pc::CursorState& b) {
  return a.column == b.column && a.row == b.row && a.start_line == b.start_line && a.end_line == b.end_line;
}

// The default size: 960 x 720, or the largest multiple of 320 x 240 that fits.
void DefaultSize(int& width, int& height) {
  SDL_Rect usable{0, 0, 960, 800};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 960, 800};
  int k = 3;
  while (k > 1 && (320 * k > usable.w || 240 * k + 48 > usable.h)) --k;  // room for a title bar
  width = 320 * k;
  height = 240 * k;
}

void CopyToSource(const Image& image, const Rect& r) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    const uint8_t* in = &image.rgb[static_cast<size_t>((y * image.width + r.x) * 3)];
    uint32_t* out = &state.source[static_cast<size_t>(y * image.width + r.x)];
    for (int x = 0; x < r.w; ++x, in += 3) out[x] = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
  }
}

// Brings the source picture up to the screen; the source rectangles that
// changed go into `dirty`. Only the cells that changed are drawn again, unless
// the palette, the blink bit or the mode changed.
void UpdateText(const pc::Screen& screen, uint64_t frame, std::vector<Rect>& dirty) {
  const bool cursor_drawn = CursorDrawn(screen, frame);
  if (!state.shown || state.mode != pc::VideoMode::kText || state.dac != *screen.dac ||
      state.blink != screen.blink) {
    state.text_image = RenderText(screen.text, *screen.dac, screen.blink, screen.cursor, cursor_drawn);
    state.source.resize(static_cast<size_t>(kTextWidth * kTextHeight));
    dirty.push_back(Rect{0, 0, kTextWidth, kTextHeight});
    CopyToSource(state.text_image, dirty.back());
    return;
  }
  std::array<int, pc::kTextRows> first{}, last{};
  first.fill(pc::kTextColumns);
  last.fill(-1);
  const auto redraw = [&](int column, int row) {
    RenderTextCell(state.text_image, screen.text, *screen.dac, screen.blink, screen.cursor, cursor_drawn,
                   column, row);
    first[static_cast<size_t>(row)] = std::min(first[static_cast<size_t>(row)], column);
    last[static_cast<size_t>(row)] = std::max(last[static_cast<size_t>(row)], column);
  };
  for (int cell = 0; cell < pc::kTextColumns * pc::kTextRows; ++cell) {
    if (std::memcmp(&state.text[static_cast<size_t>(cell * 2)], &screen.text[cell * 2], 2) != 0) {
      redraw(cell % pc::kTextColumns, cell / pc::kTextColumns);
    }
  }
  if (cursor_drawn != state.cursor_drawn || (cursor_drawn && !SameCursor(state.cursor, screen.cursor))) {
    redraw(state.cursor.column, state.cursor.row);
    redraw(screen.cursor.column, screen.cursor.row);
  }
  for (int row = 0; row < pc::kTextRows; ++row) {
    const auto r = static_cast<size_t>(row);
    if (last[r] < first[r]) continue;
    dirty.push_back(Rect{first[r] * kCellWidth, row * kCellHeight, (last[r] - first[r] + 1) * kCellWidth,
                         kCellHeight});
    CopyToSource(state.text_image, dirty.back());
  }
}

void UpdateGraphics(const pc::Screen& screen, std::vector<Rect>& dirty) {
  if (state.shown && state.mode == pc::VideoMode::kGraphics && state.dac == *screen.dac &&
      std::memcmp(state.frame.data(), screen.pixels, pc::kFrameBytes) == 0) {
    return;
  }
  state.source.resize(static_cast<size_t>(pc::kFrameBytes));
  for (int i = 0; i < pc::kFrameBytes; ++i) {
    const uint8_t* c = &(*screen.dac)[static_cast<size_t>(screen.pixels[i]) * 3];
    state.source[static_cast<size_t>(i)] =
        uint32_t{DacToByte(c[0])} << 16 | uint32_t{DacToByte(c[1])} << 8 | DacToByte(c[2]);
  }
  dirty.push_back(Rect{0, 0, pc::kFrameWidth, pc::kFrameHeight});
}

void Remember(const pc::Screen& screen, uint64_t frame) {
  state.shown = true;
  state.mode = screen.mode;
  state.dac = *screen.dac;
  state.blink = screen.blink;
  state.cursor = screen.cursor;
  state.cursor_drawn = CursorDrawn(screen, frame);
  std::memcpy(state.text.data(), screen.text, pc::kTextPageBytes);
  std::memcpy(state.frame.data(), screen.pixels, pc::kFrameBytes);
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
    Scale(state.map, state.source.data(), pixels, pitch, b);
    sent.push_back(SDL_Rect{0, 0, surface->w, surface->h});
  } else {
    for (const Rect& r : dirty) {
      const Rect out = OutputRect(state.map, r);
      if (out.w <= 0 || out.h <= 0) continue;
      Scale(state.map, state.source.data(), pixels, pitch, out);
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
        std::max<uint64_t>(kRetracePeriodUs, 1000000 / static_cast<uint64_t>(mode.refresh_rate));
  }
  if (fullscreen) {
    FinishOpeningFullscreen(state.window);
    SDL_ShowCursor(SDL_DISABLE);
  }
  state.shown = false;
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

bool VideoChanged(const pc::Screen& screen, uint64_t frame) {
  if (!state.shown || state.invalid || state.mode != screen.mode || state.dac != *screen.dac) return true;
  if (screen.mode == pc::VideoMode::kGraphics) {
    return std::memcmp(state.frame.data(), screen.pixels, pc::kFrameBytes) != 0;
  }
  const bool cursor_drawn = CursorDrawn(screen, frame);
  return state.blink != screen.blink || cursor_drawn != state.cursor_drawn ||
         (cursor_drawn && !SameCursor(state.cursor, screen.cursor)) ||
         std::memcmp(state.text.data(), screen.text, pc::kTextPageBytes) != 0;
}

bool PresentVideo(const pc::Screen& screen, uint64_t frame, bool force) {
  if (state.window == nullptr || (!force && !VideoChanged(screen, frame))) return false;
  std::vector<Rect> dirty;
  const bool text = screen.mode == pc::VideoMode::kText;
  if (text) {
    UpdateText(screen, frame, dirty);
  } else {
    UpdateGraphics(screen, dirty);
  }
  Remember(screen, frame);
  if (force) state.invalid = true;
  Draw(dirty, text ? kTextWidth : pc::kFrameWidth, text ? kTextHeight : pc::kFrameHeight);
  return true;
}

uint64_t MinPresentIntervalUs() { return state.min_interval_us; }
