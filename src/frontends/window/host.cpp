// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/window/host.h"

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "frontends/common/audio_out.h"
#include "frontends/common/host_keys.h"
#include "frontends/common/end_signals.h"
#include "frontends/common/screenshot.h"
#include "frontends/common/trace_file.h"
#include "frontends/window/display_loss.h"
#include "frontends/window/keys.h"
#include "frontends/common/pacing.h"
#include "frontends/window/video.h"
#include "frontends/window/x_errors.h"
#include "render/screen_picture.h"
#include "platform/host.h"
#include "presentation/program.h"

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

// How often a busy program's polls pump events and look for a due frame.
constexpr uint64_t kServiceIntervalUs = 1000;
// Bench figures of the frame rate leave out the first second.
constexpr uint64_t kSteadyFromUs = 1000000;
// The longest sleep, so that nothing waits on a missed wake-up for long.
constexpr uint64_t kLongestSleepUs = 250000;
// How long a host key's outcome stays in the title bar.
constexpr uint64_t kNoteUs = 2000000;
// Bench figures of the start-up: the longest time without a frame in the first
// second after the first one.
constexpr uint64_t kStartUpSpanUs = 1000000;

uint64_t UnixUs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

// A window event after which the whole picture is drawn again.
bool Uncovers(const SDL_WindowEvent& event) {
  return event.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.event == SDL_WINDOWEVENT_EXPOSED ||
         event.event == SDL_WINDOWEVENT_SHOWN || event.event == SDL_WINDOWEVENT_RESTORED;
}

class WindowHost final : public pc::Host {
 public:
  explicit WindowHost(const Options& options) : options_(options), start_(std::chrono::steady_clock::now()) {
    const char* every = std::getenv("GVH_WINDOW_EVERY_FRAME");
    every_frame_ = every != nullptr && *every == '1';
    const char* stats = std::getenv("GVH_WINDOW_STATS");
    if (stats != nullptr) stats_path_ = stats;
  }

  bool OpenTrace(std::string& error) { return trace_.Open(options_.trace_path, error); }

  uint64_t NowUs() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count());
  }

  void Poll() override {
    // A tick handler on the audio thread may poll too; input and the window
    // belong to the main thread.
    if (std::this_thread::get_id() != main_thread_) return;
    const uint64_t now = NowUs();
    if (now >= next_service_us_) Service(now);
  }

  void WaitUntil(uint64_t us) override {
    uint64_t now = NowUs();
    Service(now);
    while (now < us) {
      Sleep(std::min(us, NextWakeUs(now)));
      now = NowUs();
      Service(now);
    }
  }

  void WaitForKey(uint64_t next_tick_us) override {
    uint64_t now = NowUs();
    keys_pushed_ = false;
    Service(now);
    if (keys_pushed_) return;
    Sleep(std::min(next_tick_us, NextWakeUs(now)));
    Service(NowUs());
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
    WriteStats();
    if (!state.display_lost) {
      CloseVideo();
      SDL_Quit();
    }
    trace_.Close();
  }

 private:
  // Everything a poll or a wake-up owes: the way out on a signal, input, key
  // repeats, clock ticks and a frame when one is due.
  void Service(uint64_t now) {
    next_service_us_ = now + kServiceIntervalUs;
    if (const int s = state.ending_signal.load(); s != 0) pc::TerminateBySignal(s);
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleEvent(event, now);
    for (const pc::Key key : DueRepeats(keyboard_, now)) {
      if (!IsScreenshotKey(key)) Push(key);  // a held Ctrl+F5 takes one screenshot
    }
    RunClockTicks(now);
    ExpireNote(now);
    PresentIfDue(now);
  }

  void Push(pc::Key key) {
    if (const std::optional<HostKey> host_key = HostKeyFor(key)) {
      RunHostKey(*host_key);
      return;
    }
    pc::PushKey(key);
    keys_pushed_ = true;
  }

  // A key the magazine never receives (host_keys.h): the host's own action,
  // its outcome in the title bar for a moment.
  void RunHostKey(HostKey key) {
    if (key == HostKey::kScreenshot) {
      const std::string said = TakeScreenshot();
      std::fprintf(stderr, "glimmervoxhaven: %s\n", said.c_str());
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
      if (VideoChanged(screen, frame)) wake = std::min(wake, NextPresentUs(pacer_, now));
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

  // At most one present per retrace, at the display's pace when that is slower,
  // and only when the picture changed.
  void PresentIfDue(uint64_t now) {
    if (!PresentAllowed(pacer_, now)) return;
    if (!PresentVideo(pc::CurrentScreen(), pc::FrameAt(now), every_frame_)) return;
    const uint64_t interval = MinPresentIntervalUs();
    if (!pacer_.presented) {
      first_frame_unix_us_ = UnixUs();
      first_frame_us_ = now;
      // Opening a sound device can take a tenth of a second: the picture comes
      // first, the device opens on a thread of its own, and the clock runs the
      // ticks until the device takes over.
      StartAudioOutInBackground(options_.mute);
    } else if (now - first_frame_us_ <= kStartUpSpanUs) {
      if (now - previous_present_us_ > start_up_gap_us_) {
        start_up_gap_us_ = now - previous_present_us_;
        start_up_gap_end_us_ = now - first_frame_us_;
      }
    }
    previous_present_us_ = now;
    NotePresent(pacer_, now, interval);
    ++presents_;
    // The rate is counted from the first second on, past the start-up (the
    // sound device opens after the first frame).
    if (now < kSteadyFromUs) return;
    if (steady_presents_ == 0) first_present_us_ = now;
    if (steady_presents_ > 0 && now - last_present_us_ > interval * 3 / 2) ++late_presents_;
    last_present_us_ = now;
    ++steady_presents_;
  }

  // When the next thing falls that a sleeping host must wake for.
  uint64_t NextWakeUs(uint64_t now) const {
    uint64_t wake = std::min({now + kLongestSleepUs, NextClockTickUs(), NextRepeatUs(keyboard_)});
    if (note_until_us_ != 0) wake = std::min(wake, note_until_us_);
    const uint64_t frame = pc::FrameAt(now);
    const pc::Screen screen = pc::CurrentScreen();
    if (every_frame_ || VideoChanged(screen, frame)) wake = std::min(wake, NextPresentUs(pacer_, now));
    return std::min(wake, NextCursorFlipUs(screen, frame));
  }

  // Sleeps until `until`, or until an event comes while a longer sleep runs.
  void Sleep(uint64_t until) {
    const uint64_t now = NowUs();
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

  void WriteStats() {
    if (stats_path_.empty()) return;
    std::ofstream out(stats_path_, std::ios::trunc);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    out << "first_frame_unix_us " << first_frame_unix_us_ << '\n';
    out << "start_up_gap_us " << start_up_gap_us_ << '\n';
    out << "start_up_gap_end_us " << start_up_gap_end_us_ << '\n';
    out << "frames_presented " << presents_ << '\n';
    const double span_s = static_cast<double>(last_present_us_ - first_present_us_) / 1e6;
    out << "present_rate_hz "
        << (steady_presents_ > 1 && span_s > 0 ? static_cast<double>(steady_presents_ - 1) / span_s : 0)
        << '\n';
    out << "min_present_interval_us " << MinPresentIntervalUs() << '\n';
    out << "late_presents " << late_presents_ << '\n';
    out << "run_us " << NowUs() << '\n';
    out << "timer_ticks " << AudioTicksRun() << '\n';
    out << "peak_rss_kib " << usage.ru_maxrss << '\n';
    out << "cpu_user_us " << usage.ru_utime.tv_sec * 1000000 + usage.ru_utime.tv_usec << '\n';
    out << "cpu_system_us " << usage.ru_stime.tv_sec * 1000000 + usage.ru_stime.tv_usec << '\n';
  }

  const Options& options_;
  const std::chrono::steady_clock::time_point start_;
  const std::thread::id main_thread_ = std::this_thread::get_id();
  TraceFile trace_;
  KeyboardState keyboard_;
  bool keys_pushed_ = false;
  uint64_t next_service_us_ = 0;
  PresentPacer pacer_;
  bool every_frame_ = false;
  bool window_closed_ = false;
  uint64_t note_until_us_ = 0;  // when the title bar's note goes; 0: none shown
  // Bench figures (GVH_WINDOW_STATS).
  std::string stats_path_;
  uint64_t first_frame_unix_us_ = 0;
  uint64_t first_frame_us_ = 0;
  uint64_t previous_present_us_ = 0;
  uint64_t start_up_gap_us_ = 0;      // the longest time without a frame after the first
  uint64_t start_up_gap_end_us_ = 0;  // when it ended, after the first frame
  uint64_t presents_ = 0;
  uint64_t steady_presents_ = 0;  // from kSteadyFromUs on
  uint64_t first_present_us_ = 0;
  uint64_t last_present_us_ = 0;
  uint64_t late_presents_ = 0;  // more than half a frame after their slot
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
  std::fprintf(stderr, "glimmervoxhaven: the connection to display %s was lost; the magazine ends\n",
               name != nullptr ? name : "(unnamed)");
  pc::Terminate(kDisplayLostStatus);
}

}  // namespace

int RunWindow(const Options& options) {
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
    std::fprintf(stderr, "glimmervoxhaven: cannot open a window: %s\n", SDL_GetError());
    return 2;
  }
  // Without a display SDL falls back on drivers that draw nowhere: a window
  // no one sees is no window (unless SDL_VIDEODRIVER asked for one).
  const char* driver = SDL_GetCurrentVideoDriver();
  if (std::getenv("SDL_VIDEODRIVER") == nullptr && driver != nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    std::fprintf(stderr, "glimmervoxhaven: cannot open a window: no display can be reached\n");
    SDL_Quit();
    return 2;
  }
  std::string error;
  if (!OpenVideo(options.fullscreen, error)) {
    std::fprintf(stderr, "glimmervoxhaven: %s\n", error.c_str());
    SDL_Quit();
    return 2;
  }
  static WindowHost* host = nullptr;
  host = new WindowHost(options);
  if (!host->OpenTrace(error)) {
    std::fprintf(stderr, "glimmervoxhaven: %s\n", error.c_str());
    CloseVideo();
    SDL_Quit();
    return 2;
  }
  CatchEndingSignals(OnSignal);
  CatchDisplayLoss(OnDisplayLost);
  pc::AttachHost(host);
  pc::ResetMachine();
  RunProgram();
}
