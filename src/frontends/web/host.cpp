// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/web/host.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "content/articles.h"
#include "frontends/common/keyboard.h"
#include "frontends/common/pc_keys.h"
#include "frontends/common/real_time_host.h"
#include "frontends/common/run_host.h"
#include "frontends/web/audio.h"
#include "frontends/web/keys.h"
#include "frontends/web/page.h"
#include "frontends/web/start_screen.h"
#include "frontends/web/video.h"
#include "platform/host.h"
#include "presentation/program.h"

namespace {

// A busy stretch longer than this gives the browser its turn all the same.
constexpr uint64_t kLongestBusyUs = 50000;
// Shorter waits are spun: a timer is not that precise.
constexpr uint64_t kShortestSleepUs = 200;

// Keys the page's events gave, for the next service to put into the BIOS buffer.
struct {
  KeyboardState keyboard;
  std::vector<pc::Key> pending;
  char code[32] = {};  // KeyboardEvent.code of the event being handed over
} input = {};

class WebHost final : public RealTimeHost {
 public:
  WebHost() : RealTimeHost(CanvasDisplay(), input.keyboard) {}

  uint64_t NowUs() override { return page::NowUs(); }

  void Trace(uint64_t us, const std::string& event) override {
    if (tracing_) page::Trace(us, event.c_str());
  }

  void Exiting(int status) override {
    // The closing screen stays on the page: it is shown now, whatever the pace.
    display().Present(pc::CurrentScreen(), pc::FrameAt(NowUs()), true);
    page::Exited(status);
  }

  // The start screen until the reader starts the run.
  void AwaitStart() {
    ShowStartScreen();
    while (!page::Started()) {
      display().Present(pc::CurrentScreen(), 0, false);
      page::Sleep(kLongestSleepUs);
    }
  }

 private:
  // The keys the page's events queued.
  void TakeInput(uint64_t /*now_us*/) override {
    for (const pc::Key key : input.pending) PushKey(key);
    input.pending.clear();
  }

  // The music's ticks and samples.
  void RunDue(uint64_t now_us) override { RunAudio(now_us); }
  uint64_t NextDueUs(uint64_t now_us) const override { return NextAudioWakeUs(now_us); }

  void Serviced(uint64_t now_us) override {
    if (now_us - last_turn_us_ >= kLongestBusyUs) Sleep(now_us, now_us);
  }

  // Sleeps until `until`, or until an event wakes the page; a wait too short for
  // a timer returns at once (the caller's loop spins it out). `until` at or
  // before `now` only gives the browser its turn.
  void Sleep(uint64_t now_us, uint64_t until_us) override {
    const uint64_t wait_us = until_us > now_us ? until_us - now_us : 0;
    if (wait_us > 0 && wait_us < kShortestSleepUs) return;
    page::Sleep(wait_us);
    last_turn_us_ = NowUs();
  }

  bool tracing_ = page::Tracing();
  uint64_t last_turn_us_ = 0;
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
  WebHost& host = MakeRunHost<WebHost>();
  pc::AttachHost(&host);
  pc::ResetMachine();
  if (!now) host.AwaitStart();
  // The language control stands on the start screen: the run takes its choice.
  SelectEdition(page::English() ? Edition::kEnglish : Edition::kFrench);
  // The run begins as a PC is switched on, at the reader's time of day.
  pc::SetStartTimeOfDay(page::LocalSecondsOfDay());
  pc::ResetMachine();
  RunProgram();
}
