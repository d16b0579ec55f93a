#include "frontends/web/host.h"

#include <emscripten.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontends/common/keyboard.h"
#include "frontends/common/pacing.h"
#include "frontends/common/pc_keys.h"
#include "frontends/web/audio.h"
#include "frontends/web/keys.h"
#include "frontends/web/page.h"
#include "frontends/web/start_screen.h"
#include "frontends/web/video.h"
#include "platform/host.h"
#include "presentation/program.h"
#include "render/screen_picture.h"

namespace {

// How often a busy program's polls take input and look for a due frame.
constexpr uint64_t kServiceIntervalUs = 1000;
// A busy stretch longer than this gives the browser its turn all the same.
constexpr uint64_t kLongestBusyUs = 50000;
// The longest sleep, so that nothing waits on a missed wake-up for long.
constexpr uint64_t kLongestSleepUs = 250000;
// Shorter waits are spun: a timer is not that precise.
constexpr uint64_t kShortestSleepUs = 200;

// Keys the page's events gave, for the next service to put into the BIOS buffer.
struct {
  KeyboardState keyboard;
  std::vector<pc::Key> pending;
  char code[32] = {};  // KeyboardEvent.code of the event being handed over
} input = {};

class WebHost final : public pc::Host {
 public:
  uint64_t NowUs() override { return page::NowUs(); }

  void Poll() override {
    const uint64_t now = NowUs();
    if (now >= next_service_us_) Service(now);
  }

  void WaitUntil(uint64_t us) override {
    for (uint64_t now = NowUs();; now = NowUs()) {
      Service(now);
      if (now >= us) return;
      Sleep(now, std::min(us, NextWakeUs(now)));
    }
  }

  void WaitForKey(uint64_t next_tick_us) override {
    const uint64_t now = NowUs();
    keys_pushed_ = false;
    Service(now);
    if (keys_pushed_) return;
    Sleep(now, std::min(next_tick_us, NextWakeUs(now)));
    Service(NowUs());
  }

  void Trace(uint64_t us, const std::string& event) override {
    if (tracing_) page::Trace(us, event.c_str());
  }

  void Exiting(int status) override {
    // The closing screen stays on the page: it is shown now, whatever the pace.
    PresentVideo(pc::CurrentScreen(), pc::FrameAt(NowUs()), true);
    page::Exited(status);
  }

  // The start screen until the reader starts the run.
  void AwaitStart() {
    ShowStartScreen();
    while (!page::Started()) {
      PresentVideo(pc::CurrentScreen(), 0, false);
      page::Sleep(kLongestSleepUs);
    }
  }

 private:
  // Everything a poll or a wake-up owes: input, key repeats, the music's ticks
  // and samples, and a frame when one is due.
  void Service(uint64_t now) {
    next_service_us_ = now + kServiceIntervalUs;
    for (const pc::Key key : input.pending) Push(key);
    input.pending.clear();
    for (const pc::Key key : DueRepeats(input.keyboard, now)) Push(key);
    RunAudio(now);
    PresentIfDue(now);
    if (now - last_turn_us_ >= kLongestBusyUs) Sleep(now, now);
  }

  void Push(pc::Key key) {
    pc::PushKey(key);
    keys_pushed_ = true;
  }

  // At most one present per retrace, at the display's pace when that is slower
  // (PresentVideo waits for its frames), and only when the picture changed.
  void PresentIfDue(uint64_t now) {
    if (!PresentAllowed(pacer_, now)) return;
    if (!PresentVideo(pc::CurrentScreen(), pc::FrameAt(now), false)) return;
    NotePresent(pacer_, now, MinPresentIntervalUs());
  }

  // When the next thing falls that a sleeping host must wake for.
  uint64_t NextWakeUs(uint64_t now) const {
    uint64_t wake = std::min({now + kLongestSleepUs, NextAudioWakeUs(now), NextRepeatUs(input.keyboard)});
    const uint64_t frame = pc::FrameAt(now);
    const pc::Screen screen = pc::CurrentScreen();
    if (VideoChanged(screen, frame)) wake = std::min(wake, NextPresentUs(pacer_, now));
    return std::min(wake, NextCursorFlipUs(screen, frame));
  }

  // Sleeps until `until`, or until an event wakes the page; a wait too short for
  // a timer returns at once (the caller's loop spins it out). `until` at or
  // before `now` only gives the browser its turn.
  void Sleep(uint64_t now, uint64_t until) {
    const uint64_t wait_us = until > now ? until - now : 0;
    if (wait_us > 0 && wait_us < kShortestSleepUs) return;
    page::Sleep(wait_us);
    last_turn_us_ = NowUs();
  }

  bool tracing_ = page::Tracing();
  bool keys_pushed_ = false;
  uint64_t next_service_us_ = 0;
  uint64_t last_turn_us_ = 0;
  PresentPacer pacer_;
};

// Modifier bits of the page's key events.
enum : int { kShift = 1, kCtrl = 2, kAlt = 4, kMeta = 8, kAltGraph = 16, kNumLock = 32, kRepeat = 64 };
// What a key event's handler returns to the page.
enum : int { kTaken = 1, kToggleFullscreen = 2 };

WebKey KeyOfEvent(int text, int modifiers) {
  WebKey key;
  key.code = input.code;
  key.text = static_cast<char32_t>(text);
  key.shift = (modifiers & kShift) != 0;
  key.ctrl = (modifiers & kCtrl) != 0;
  key.alt = (modifiers & kAlt) != 0;
  key.meta = (modifiers & kMeta) != 0;
  key.alt_graph = (modifiers & kAltGraph) != 0;
  key.num_lock = (modifiers & kNumLock) != 0;
  key.repeat = (modifiers & kRepeat) != 0;
  return key;
}

int Take(const KeyAction& action) {
  input.pending.insert(input.pending.end(), action.keys.begin(), action.keys.end());
  return kTaken | (action.toggle_fullscreen ? kToggleFullscreen : 0);
}

}  // namespace

// The page's event handlers call these while the magazine sleeps; they only
// queue keys for its next service.
extern "C" {

EMSCRIPTEN_KEEPALIVE char* gvh_key_code() { return input.code; }

// A keydown: `text` is the character KeyboardEvent.key names (0: none).
// Returns 0 for a key the browser keeps, else kTaken and kToggleFullscreen.
EMSCRIPTEN_KEEPALIVE int gvh_key_down(int text, int modifiers) {
  const WebKey key = KeyOfEvent(text, modifiers);
  if (IsBrowserKey(key)) return 0;
  return Take(WebKeyDown(input.keyboard, key, page::NowUs()));
}

EMSCRIPTEN_KEEPALIVE int gvh_key_up(int modifiers) {
  const WebKey key = KeyOfEvent(0, modifiers);
  if (IsBrowserKey(key)) return 0;
  return Take(WebKeyUp(input.keyboard, key));
}

// The keyboard went elsewhere (the page lost focus, the tab was hidden).
EMSCRIPTEN_KEEPALIVE void gvh_keys_lost() { ReleaseKeys(input.keyboard); }

// A character typed without a key (the long press's 255).
EMSCRIPTEN_KEEPALIVE void gvh_type_character(int character) {
  input.pending.push_back(KeyForCharacter(static_cast<uint8_t>(character)));
}

}  // extern "C"

void RunWeb(bool now) {
  static WebHost* host = nullptr;
  host = new WebHost();
  pc::AttachHost(host);
  pc::ResetMachine();
  if (!now) host->AwaitStart();
  // The run begins as a PC is switched on, at the reader's time of day.
  pc::SetStartTimeOfDay(page::LocalSecondsOfDay());
  pc::ResetMachine();
  RunProgram();
}
