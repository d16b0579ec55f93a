// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Looks at the real window on an X display, for the window front-end's test:
//   window_probe wm SECONDS               waits for a window manager that shows windows
//   window_probe find NAME SECONDS        prints the id of the window called NAME
//   window_probe match ID REFERENCE.png SECONDS
//                                         waits until the window shows the reference
//                                         (a headless snapshot), letterboxed at 4:3
//   window_probe grab ID OUT.png          writes what the window shows
//   window_probe size ID                  prints its WIDTHxHEIGHT
//   window_probe title ID                 prints its title (UTF-8)
//   window_probe titles ID SECONDS        prints its title, then each new title it takes, one a
//                                         line as they come, until it is gone or SECONDS passed
//   window_probe resize ID WIDTH HEIGHT   moves it to the top left and resizes it
//   window_probe close ID                 asks it to close, as a window manager does
//   window_probe idle-wm SECONDS          for SECONDS, a window manager that says it follows the
//                                         desktop conventions and answers no request
// The comparison is by the mean colour of each of the 80 x 25 cells, so the
// window may scale and smooth as it likes but every label must be where and in
// the colours the reference has them.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <png.h>
#include <poll.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[static_cast<size_t>((y * width + x) * 3)]; }
};

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

bool ReadPng(const char* path, Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGB;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

bool WritePng(const char* path, const Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path, 0, picture.rgb.data(), 0, nullptr) != 0;
}

bool Grab(Display* display, Window window, Picture& picture) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;  // or not wholly on the screen
  picture.width = attributes.width;
  picture.height = attributes.height;
  picture.rgb.resize(static_cast<size_t>(picture.width * picture.height * 3));
  const auto channel = [](unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++shift;
    }
    return static_cast<uint8_t>(((pixel >> shift) & mask) * 255 / (mask != 0 ? mask : 1));
  };
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      uint8_t* p = &picture.rgb[static_cast<size_t>((y * picture.width + x) * 3)];
      p[0] = channel(pixel, image->red_mask);
      p[1] = channel(pixel, image->green_mask);
      p[2] = channel(pixel, image->blue_mask);
    }
  }
  XDestroyImage(image);
  return true;
}

// Mean colour of a rectangle [x0, x1) x [y0, y1).
void Mean(const Picture& picture, int x0, int y0, int x1, int y1, double out[3]) {
  out[0] = out[1] = out[2] = 0;
  const int n = std::max(1, (x1 - x0) * (y1 - y0));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      for (int k = 0; k < 3; ++k) out[k] += picture.At(x, y)[k];
    }
  }
  for (int k = 0; k < 3; ++k) out[k] /= n;
}

struct Verdict {
  bool match = false;
  int bad_cells = 0;
  double worst = 0;
  std::string why;
};

// The reference's 80 x 25 cells against the window's 4:3 letterbox.
Verdict Compare(const Picture& reference, const Picture& window) {
  constexpr int kColumns = 80, kRows = 25;
  constexpr double kTolerance = 24;  // of 255, per channel, on a cell's mean
  Verdict verdict;
  int bw = window.width, bh = window.height;
  if (bw * 3 > bh * 4) bw = bh * 4 / 3; else bh = bw * 3 / 4;
  const int bx = (window.width - bw) / 2, by = (window.height - bh) / 2;
  if (bw < kColumns * 3 || bh < kRows * 3) {
    verdict.why = "window too small";
    return verdict;
  }
  // The bars around the picture are black.
  double bar[3];
  if (bx > 2) {
    Mean(window, 0, 0, bx - 1, window.height, bar);
    if (bar[0] + bar[1] + bar[2] > 6) verdict.why = "the side bars are not black";
  }
  if (by > 2) {
    Mean(window, 0, 0, window.width, by - 1, bar);
    if (bar[0] + bar[1] + bar[2] > 6) verdict.why = "the top bar is not black";
  }
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      double want[3], got[3];
      Mean(reference, column * reference.width / kColumns, row * reference.height / kRows,
           (column + 1) * reference.width / kColumns, (row + 1) * reference.height / kRows, want);
      // One pixel in from the cell's edges, where smoothing mixes in the neighbours.
      Mean(window, bx + column * bw / kColumns + 1, by + row * bh / kRows + 1, bx + (column + 1) * bw / kColumns - 1,
           by + (row + 1) * bh / kRows - 1, got);
      double diff = 0;
      for (int k = 0; k < 3; ++k) diff = std::max(diff, std::fabs(want[k] - got[k]));
      verdict.worst = std::max(verdict.worst, diff);
      verdict.bad_cells += diff > kTolerance;
    }
  }
  // A few cells may differ: figures that run over the blank cells move on their own.
  verdict.match = verdict.why.empty() && verdict.bad_cells <= kColumns * kRows / 40;
  return verdict;
}

int Usage() {
  std::fputs("usage: window_probe wm SECONDS | find NAME SECONDS | match ID REFERENCE.png SECONDS |"
             " grab ID OUT.png | size ID | title ID | titles ID SECONDS | resize ID WIDTH HEIGHT | close ID | idle-wm SECONDS\n", stderr);
  return 2;
}

double SecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Searches the whole tree: a window manager puts the program's window inside a frame.
Window FindWindow(Display* display, Window parent_window, const char* name) {
  char* title = nullptr;
  if (XFetchName(display, parent_window, &title) && title != nullptr) {
    const bool same = std::strcmp(title, name) == 0;
    XFree(title);
    if (same) return parent_window;
  }
  Window root_return = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, parent_window, &root_return, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && found == 0; ++i) found = FindWindow(display, children[i], name);
    if (children != nullptr) XFree(children);
  }
  return found;
}

// The window's title as the desktop shows it: _NET_WM_NAME (UTF-8), else WM_NAME.
std::string Title(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(display, "UTF8_STRING", False), &type, &format, &items, &left, &data) ==
          Success &&
      data != nullptr && format == 8) {
    title.assign(reinterpret_cast<const char*>(data), items);
  } else {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
      title = name;
      XFree(name);
    }
  }
  if (data != nullptr) XFree(data);
  return title;
}

// Whether a window manager that follows the desktop conventions runs.
bool WindowManagerRuns(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                                        &type, &format, &items, &left, &data) == Success &&
                     items == 1;
  if (data != nullptr) XFree(data);
  return found;
}

// Whether the window manager has got through its start-up: openbox names itself
// on the root before it handles requests, and a window mapped in between is
// never shown (SDL then waits for it for good). A small window of the probe's
// own is mapped, and mapped again each second, until it shows.
bool MapsWindows(Display* display, std::chrono::steady_clock::time_point start, double seconds) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
  bool shown = false;
  auto asked = start - std::chrono::seconds(1);
  while (!shown && SecondsSince(start) < seconds) {
    if (SecondsSince(asked) >= 1) {
      XMapWindow(display, window);
      asked = std::chrono::steady_clock::now();
    }
    XWindowAttributes attributes{};
    shown = XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XDestroyWindow(display, window);
  XSync(display, False);
  return shown;
}

}  // namespace

int Run(Display* display, int argc, char** argv);

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("window_probe: cannot open the display\n", stderr);
    return 2;
  }
  XSetErrorHandler(IgnoreXErrors);
  const int status = Run(display, argc, argv);
  XCloseDisplay(display);
  return status;
}

int Run(Display* display, int argc, char** argv) {
  const std::string command = argv[1];
  const auto start = std::chrono::steady_clock::now();
  if (command == "find" && argc == 4) {
    while (SecondsSince(start) < std::atof(argv[3])) {
      if (const Window w = FindWindow(display, DefaultRootWindow(display), argv[2])) {
        std::printf("%lu\n", w);
        return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fprintf(stderr, "window_probe: no window called '%s'\n", argv[2]);
    return 1;
  }
  if (command == "wm" && argc == 3) {
    while (SecondsSince(start) < std::atof(argv[2])) {
      if (WindowManagerRuns(display)) {
        if (MapsWindows(display, start, std::atof(argv[2]))) return 0;
        std::fputs("window_probe: the window manager shows no window\n", stderr);
        return 1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fputs("window_probe: no window manager came up\n", stderr);
    return 1;
  }
  if (command == "idle-wm" && argc == 3) {
    // The check window names itself, and the root names it: what a window
    // manager of the desktop conventions shows. Its requests stay unanswered.
    const Window root = DefaultRootWindow(display);
    const Window check = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom atom = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    for (const Window w : {check, root}) {
      XChangeProperty(display, w, atom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check),
                      1);
    }
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[2])));
    XDeleteProperty(display, root, atom);
    XSync(display, False);
    return 0;
  }
  const Window window = std::strtoul(argv[2], nullptr, 0);
  if (command == "size" && argc == 3) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    std::printf("%dx%d\n", attributes.width, attributes.height);
    return 0;
  }
  if (command == "title" && argc == 3) {
    std::printf("%s\n", Title(display, window).c_str());
    return 0;
  }
  if (command == "titles" && argc == 4) {
    // Told by the X server of each change as it comes: a title the window
    // shows for a moment is seen however slowly the test itself looks.
    XSelectInput(display, window, PropertyChangeMask | StructureNotifyMask);
    XSync(display, False);
    std::string last = Title(display, window);
    std::printf("%s\n", last.c_str());
    std::fflush(stdout);
    const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    while (SecondsSince(start) < std::atof(argv[3])) {
      while (XPending(display) > 0) {
        XEvent event{};
        XNextEvent(display, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == window) return 0;
        if (event.type != PropertyNotify || (event.xproperty.atom != net_wm_name && event.xproperty.atom != XA_WM_NAME)) {
          continue;
        }
        const std::string now = Title(display, window);
        if (now != last) {
          std::printf("%s\n", now.c_str());
          std::fflush(stdout);
          last = now;
        }
      }
      pollfd connection{ConnectionNumber(display), POLLIN, 0};
      ::poll(&connection, 1, 100);
    }
    return 0;
  }
  if (command == "match" && argc == 5) {
    Picture reference, shown;
    if (!ReadPng(argv[3], reference)) {
      std::fprintf(stderr, "window_probe: cannot read %s\n", argv[3]);
      return 2;
    }
    Verdict verdict;
    verdict.why = "the window cannot be read (unmapped, or not wholly on the screen)";
    while (SecondsSince(start) < std::atof(argv[4])) {
      if (Grab(display, window, shown)) {
        verdict = Compare(reference, shown);
        if (verdict.match) return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string seen = std::string(argv[3]) + ".window.png";
    if (!shown.rgb.empty()) WritePng(seen.c_str(), shown);
    std::fprintf(stderr, "window_probe: the window does not show %s: %d cells differ (worst %.0f) %s; it showed %s\n",
                 argv[3], verdict.bad_cells, verdict.worst, verdict.why.c_str(), seen.c_str());
    return 1;
  }
  if (command == "grab" && argc == 4) {
    Picture shown;
    if (!Grab(display, window, shown) || !WritePng(argv[3], shown)) return 1;
    return 0;
  }
  if (command == "resize" && argc == 5) {
    // To the top left corner, so that the whole window stays on the screen.
    XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned>(std::atoi(argv[3])),
                      static_cast<unsigned>(std::atoi(argv[4])));
    XSync(display, False);
    return 0;
  }
  if (command == "close" && argc == 3) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
  }
  return Usage();
}
