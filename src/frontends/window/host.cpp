// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/window/host.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "frontends/common/audio_out.h"
#include "frontends/common/end_signals.h"
#include "frontends/common/host_keys.h"
#include "frontends/common/real_time_host.h"
#include "frontends/common/run_host.h"
#include "frontends/common/say.h"
#include "frontends/common/screenshot.h"
#include "frontends/common/trace_file.h"
#include "frontends/common/volume_key.h"
#include "frontends/window/display_loss.h"
#include "frontends/window/keys.h"
#include "frontends/window/stats.h"
#include "frontends/window/video.h"
#include "frontends/window/x_errors.h"
#include "platform/host.h"
#include "presentation/program.h"
#include "render/screen_picture.h"

namespace {

// The X server went away: the window is gone and no Xlib call may follow.
constexpr int kDisplayLostStatus = 1;

// What the signal handler and the lost-display hook leave for the way out.
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler writes it");
struct {
  std::atomic<int> ending_signal{0};  // the signal that ends the run, 0 until one comes
  bool display_lost = false;
  int exit_status = -1;  // the status of a way out under way
} state = {};

void OnSignal(int signal_number) { state.ending_signal.store(signal_number); }

// How long a host key's outcome stays in the title bar.
constexpr uint64_t kNoteUs = 2000000;

// A window event after which the whole picture is drawn again.
bool Uncovers(const SDL_WindowEvent& event) {
  return event.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.event == SDL_WINDOWEVENT_EXPOSED ||
         event.event == SDL_WINDOWEVENT_SHOWN || event.event == SDL_WINDOWEVENT_RESTORED;
}

class WindowHost final : public RealTimeHost {
 public:
  WindowHost(const CommonOptions& common, const WindowOptions& options)
      : RealTimeHost(WindowDisplay(), keyboard_),
        common_(common),
        options_(options),
        start_(std::chrono::steady_clock::now()) {
    const char* every = std::getenv("GVH_WINDOW_EVERY_FRAME");
    PresentEveryFrame(every != nullptr && *every == '1');
    const char* stats = std::getenv("GVH_WINDOW_STATS");
    if (stats != nullptr) stats_path_ = stats;
  }

  bool OpenTrace(std::string& error) { return trace_.Open(common_.trace_path, error); }

  uint64_t NowUs() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count());
  }

  void Trace(uint64_t us, const std::string& event) override {
    // Flushed line by line: whoever reads the trace watches a live run. A tick
    // handler may trace from the audio thread.
    trace_.Write(us, event);
    trace_.Flush();
  }

  void Exiting(int status) override {
    state.exit_status = status;
    StopAudioOut();
    // The magazine's own end leaves its last screen up, as it stayed on the
    // display after the return to DOS; a closed window, a signal or a lost
    // display does not.
    if (!window_closed_ && state.ending_signal.load() == 0 && !state.display_lost && !options_.exit_at_end) {
      StayOnClosingScreen();
    }
    stats_.Write(stats_path_, NowUs(), display().MinPresentIntervalUs(), AudioTicksRun());
    if (!state.display_lost) {
      CloseVideo();
      SDL_Quit();
    }
    trace_.Close();
  }

 private:
  // A tick handler on the audio thread may poll too; input and the window
  // belong to the main thread.
  bool MayService() const override { return std::this_thread::get_id() == main_thread_; }

  // The way out on a signal, then the window's events.
  void TakeInput(uint64_t now_us) override {
    if (const int s = state.ending_signal.load(); s != 0) pc::TerminateBySignal(s);
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleEvent(event, now_us);
  }

  // A held Ctrl+F5 takes one screenshot.
  void TakeRepeat(pc::Key key) override {
    if (!IsScreenshotKey(key)) Push(key);
  }

  // Clock ticks while no sound device runs them, and the title bar's note.
  void RunDue(uint64_t now_us) override {
    RunClockTicks(now_us);
    ExpireNote(now_us);
  }

  uint64_t NextDueUs(uint64_t /*now_us*/) const override {
    const uint64_t tick = NextClockTickUs();
    return note_until_us_ != 0 ? std::min(tick, note_until_us_) : tick;
  }

  void Presented(uint64_t now_us, uint64_t interval_us, bool first) override {
    // Opening a sound device can take a tenth of a second: the picture comes
    // first, the device opens on a thread of its own, and the clock runs the
    // ticks until the device takes over.
    if (first) StartAudioOutInBackground(common_.mute);
    stats_.NotePresent(now_us, interval_us, first);
  }

  void Push(pc::Key key) {
    if (const std::optional<HostKey> host_key = HostKeyFor(key)) {
      RunHostKey(*host_key);
      return;
    }
    PushKey(key);
  }

  // A key the magazine never receives (host_keys.h): the host's own action,
  // its outcome in the title bar for a moment.
  void RunHostKey(HostKey key) {
    if (key == HostKey::kScreenshot) {
      const std::string said = TakeScreenshot();
      Say("%s", said.c_str());
      ShowNote(said, NowUs());
    } else {
      ShowNote(RunVolumeKey(key), NowUs());
    }
  }

  // A host key's outcome in the title bar for a moment.
  void ShowNote(const std::string& note, uint64_t now) {
    SetWindowNote(note);
    note_until_us_ = now + kNoteUs;
  }
  void ExpireNote(uint64_t now) {
    if (note_until_us_ == 0 || now < note_until_us_) return;
    note_until_us_ = 0;
    SetWindowNote("");
  }

  // After the magazine's end: its last screen, the cursor blinking where it
  // left it, until a key, a click, closing the window or a signal (the run
  // keeps the magazine's status: its end is under way). The sound device is
  // closed by now; no clock tick runs any more.
  void StayOnClosingScreen() {
    note_until_us_ = 0;
    SetWindowNote("press a key to close");
    InvalidateVideo();
    while (state.ending_signal.load() == 0) {
      const uint64_t now = NowUs();
      PresentIfDue(now);
      const pc::Screen screen = pc::CurrentScreen();
      const uint64_t frame = pc::FrameAt(now);
      uint64_t wake = now + kLongestSleepUs;
      if (display().Changed(screen, frame)) wake = std::min(wake, NextPresentUs(now));
      if (screen.mode == pc::VideoMode::kText && screen.cursor.Visible()) {
        wake = std::min(wake, pc::RetraceStartUs((frame / kCursorBlinkFrames + 1) * kCursorBlinkFrames));
      }
      const int wait_ms = static_cast<int>((std::max(wake, now + 1000) - now) / 1000);
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, wait_ms) == 0) continue;
      do {
        if (EndsClosingScreen(event)) return;
      } while (SDL_PollEvent(&event) != 0);
    }
  }

  // A key press (not a modifier alone, not the desktop's repeat), a click or
  // the window closed. F11 and Alt+Enter still change the full screen.
  bool EndsClosingScreen(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
      case SDL_MOUSEBUTTONDOWN:
        return true;
      case SDL_WINDOWEVENT:
        if (Uncovers(event.window)) InvalidateVideo();
        return false;
      case SDL_KEYDOWN: {
        if (event.key.repeat != 0) return false;
        const KeyAction action = TranslateKeyEvent(keyboard_, event, NowUs());
        if (action.toggle_fullscreen) {
          ToggleFullscreen();
          return false;
        }
        const SDL_Scancode code = event.key.keysym.scancode;
        return !(code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI) && code != SDL_SCANCODE_CAPSLOCK &&
               code != SDL_SCANCODE_NUMLOCKCLEAR && code != SDL_SCANCODE_MODE;
      }
      default:
        return false;
    }
  }

  void HandleEvent(const SDL_Event& event, uint64_t now) {
    switch (event.type) {
      case SDL_QUIT:  // the window was closed
        window_closed_ = true;
        pc::Terminate(0);
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseKeys(keyboard_);
        if (Uncovers(event.window)) InvalidateVideo();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
      case SDL_TEXTINPUT: {
        const KeyAction action = TranslateKeyEvent(keyboard_, event, now);
        for (const pc::Key key : action.keys) Push(key);
        if (action.toggle_fullscreen) ToggleFullscreen();
        break;
      }
      default:
        break;
    }
  }

  // Sleeps until `until`, or until an event comes while a longer sleep runs.
  void Sleep(uint64_t /*now_us*/, uint64_t until) override {
    const uint64_t now = NowUs();  // the clock again: the service took its time
    if (until <= now) return;
    if (until - now >= 2000) {
      // SDL's wait counts whole milliseconds; it stops short and the rest is slept exactly.
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>((until - now) / 1000 - 1)) != 0) {
        HandleEvent(event, NowUs());
        return;
      }
      if (state.ending_signal.load() != 0) return;
    }
    std::this_thread::sleep_until(start_ + std::chrono::microseconds(until));
  }

  KeyboardState keyboard_;  // (the loop holds a reference from the start; it is not read before)
  const CommonOptions& common_;
  const WindowOptions& options_;
  const std::chrono::steady_clock::time_point start_;
  const std::thread::id main_thread_ = std::this_thread::get_id();
  TraceFile trace_;
  bool window_closed_ = false;
  uint64_t note_until_us_ = 0;  // when the title bar's note goes; 0: none shown
  std::string stats_path_;      // GVH_WINDOW_STATS
  WindowStats stats_;
};

// The sound stops first (its thread renders the FM chip, which the way out
// frees), then the machine's own way out, without a word more to the display.
void OnDisplayLost() {
  // Lost while the window closes at the end: the files are gone, the sound
  // stopped and the trace written; the run keeps the status it ends with.
  if (state.exit_status >= 0) std::_Exit(state.exit_status);
  state.display_lost = true;
  StopAudioOut();
  const char* name = std::getenv("DISPLAY");
  Say("the connection to display %s was lost; the magazine ends", name != nullptr ? name : "(unnamed)");
  pc::Terminate(kDisplayLostStatus);
}

}  // namespace

int RunWindow(const CommonOptions& common, const WindowOptions& options) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's class (X11 WM_CLASS, Wayland app id) is the desktop entry's id,
  // so a dock ties the window to its launcher (StartupWMClass says the same).
  // A class the user set in the environment stays.
  ::setenv("SDL_VIDEO_X11_WMCLASS", GVH_APP_ID, 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", GVH_APP_ID, 0);
  // Let a compositing desktop keep drawing the window: it presents in step with
  // the display, so no frame is torn.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The window's surface in shared memory, not through OpenGL: the picture is
  // scaled here and only changed rectangles are sent, which costs least, most
  // of all where OpenGL is drawn in software.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // An X display and no Wayland one: X alone (SDL would try Wayland first).
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (std::getenv("SDL_VIDEODRIVER") == nullptr && (wayland == nullptr || *wayland == '\0')) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  // Before SDL's X11 driver starts: it chains to the handler it finds and puts
  // that one back before it closes its connections, where such an error shows.
  PassStaleWindowErrors();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    Say("cannot open a window: %s", SDL_GetError());
    return kUsageErrorStatus;
  }
  // Without a display SDL falls back on drivers that draw nowhere: a window
  // no one sees is no window (unless SDL_VIDEODRIVER asked for one).
  const char* driver = SDL_GetCurrentVideoDriver();
  if (std::getenv("SDL_VIDEODRIVER") == nullptr && driver != nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    Say("cannot open a window: no display can be reached");
    SDL_Quit();
    return kUsageErrorStatus;
  }
  std::string error;
  if (!OpenVideo(options.fullscreen, error)) {
    Say("%s", error.c_str());
    SDL_Quit();
    return kUsageErrorStatus;
  }
  WindowHost& host = MakeRunHost<WindowHost>(common, options);
  if (!host.OpenTrace(error)) {
    Say("%s", error.c_str());
    CloseVideo();
    SDL_Quit();
    return kUsageErrorStatus;
  }
  CatchEndingSignals(OnSignal);
  CatchDisplayLoss(OnDisplayLost);
  pc::AttachHost(&host);
  pc::ResetMachine();
  RunProgram();
}
