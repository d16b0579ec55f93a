// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/real_time_host.h"

#include <algorithm>

#include "render/screen_picture.h"

namespace {

// How often a busy program's polls take input and look for a due frame.
constexpr uint64_t kServiceIntervalUs = 1000;

}  // namespace

// Services at most once per kServiceIntervalUs, so a program may poll in a tight loop at little
// cost. MayService comes first, so a thread that may not service touches none of the loop's state.
void RealTimeHost::Poll() {
  if (!MayService()) return;
  const uint64_t now = NowUs();
  if (now >= next_service_us_) Service(now);
}

void RealTimeHost::WaitUntil(uint64_t us) {
  for (uint64_t now = NowUs();; now = NowUs()) {
    // Servicing before the time test gives even a wait that is already over one service.
    Service(now);
    if (now >= us) return;
    Sleep(now, std::min(us, NextWakeUs(now)));
  }
}

void RealTimeHost::WaitForKey(uint64_t next_tick_us) {
  const uint64_t now = NowUs();
  // Cleared before the service, so only a key pushed during it skips the sleep. Otherwise the call
  // returns after one sleep and a second service, key or no key.
  keys_pushed_ = false;
  Service(now);
  if (keys_pushed_) return;
  Sleep(now, std::min(next_tick_us, NextWakeUs(now)));
  Service(NowUs());
}

void RealTimeHost::PushKey(pc::Key key) {
  pc::PushKey(key);
  keys_pushed_ = true;
}

void RealTimeHost::Service(uint64_t now_us) {
  next_service_us_ = now_us + kServiceIntervalUs;
  TakeInput(now_us);
  for (const pc::Key key : DueRepeats(keyboard_, now_us)) TakeRepeat(key);
  RunDue(now_us);
  PresentIfDue(now_us);
  Serviced(now_us);
}

void RealTimeHost::PresentIfDue(uint64_t now_us) {
  if (!PresentAllowed(pacer_, now_us)) return;
  // A refused present leaves the pacer untouched, so the next service may try again.
  if (!display_.Present(pc::CurrentScreen(), pc::FrameAt(now_us), every_frame_)) return;
  const uint64_t interval = display_.MinPresentIntervalUs();
  // Must precede NotePresent, which sets pacer_.presented and would make `first` false.
  Presented(now_us, interval, !pacer_.presented);
  NotePresent(pacer_, now_us, interval);
}

uint64_t RealTimeHost::NextPresentUs(uint64_t now_us) const { return ::NextPresentUs(pacer_, now_us); }

uint64_t RealTimeHost::NextWakeUs(uint64_t now_us) const {
  // NextRepeatUs gives UINT64_MAX when no key repeats, which drops out of the minimum.
  uint64_t wake = std::min({now_us + kLongestSleepUs, NextDueUs(now_us), NextRepeatUs(keyboard_)});
  const uint64_t frame = pc::FrameAt(now_us);
  const pc::Screen screen = pc::CurrentScreen();
  if (every_frame_ || display_.Changed(screen, frame)) wake = std::min(wake, NextPresentUs(now_us));
  return std::min(wake, NextCursorFlipUs(screen, frame));
}
