// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/window/fullscreen.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

namespace {

struct {
  bool own = false;               // covering the screen by our own move and resize
  SDL_Rect windowed{0, 0, 0, 0};  // where the window was before
} state = {};

// The id a window's _NET_SUPPORTING_WM_CHECK property names; 0 without one.
Window CheckWindow(Display* display, Window window) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  Window named = 0;
  if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &left, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && items == 1) {
    named = *reinterpret_cast<Window*>(data);
  }
  if (data != nullptr) XFree(data);
  return named;
}

int IgnoreXError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// An X server with no window manager of the desktop conventions: the root names
// a check window that names itself (a window manager that has gone leaves a
// stale name behind, or a window that names nothing).
bool BareXServer() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return false;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  // A stale window id gives BadWindow: no window manager, not an error.
  XSync(display, False);
  auto* previous = XSetErrorHandler(IgnoreXError);
  const Window named = CheckWindow(display, DefaultRootWindow(display));
  const bool bare = named == 0 || CheckWindow(display, named) != named;
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return bare;
}

void CoverScreen(SDL_Window* window) {
  SDL_Rect screen{};
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &screen) != 0) return;
  SDL_GetWindowPosition(window, &state.windowed.x, &state.windowed.y);
  SDL_GetWindowSize(window, &state.windowed.w, &state.windowed.h);
  state.own = true;
  SDL_SetWindowPosition(window, screen.x, screen.y);
  SDL_SetWindowSize(window, screen.w, screen.h);
  SDL_RaiseWindow(window);
}

void Uncover(SDL_Window* window) {
  state.own = false;
  SDL_SetWindowSize(window, state.windowed.w, state.windowed.h);
  SDL_SetWindowPosition(window, state.windowed.x, state.windowed.y);
}

}  // namespace

Uint32 FullscreenCreateFlags() { return BareXServer() ? 0u : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP); }

void FinishOpeningFullscreen(SDL_Window* window) {
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) CoverScreen(window);
}

bool IsFullscreen(SDL_Window* window) {
  return state.own || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SetFullscreen(SDL_Window* window, bool on) {
  if (on == IsFullscreen(window)) return;
  if (state.own) {
    Uncover(window);
  } else if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    SDL_SetWindowFullscreen(window, 0);
  } else if (BareXServer()) {
    CoverScreen(window);
  } else {
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
}

void ClipToShownSize(SDL_Window* window, int& width, int& height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  XWindowAttributes shown{};
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &shown) == 0) return;
  width = std::min(width, shown.width);
  height = std::min(height, shown.height);
}
