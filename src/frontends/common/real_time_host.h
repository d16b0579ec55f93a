// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The loop of a host that runs the magazine in real time (the window, the web
// page). Every poll, wait and wait for a key of the program comes here; the
// loop then services the front-end: its input, the keyboard's repeats, what
// time owes (timer ticks, the music, a note that goes), and a frame when one
// is due, at most one per retrace and only when the picture changed. Between
// services it sleeps until the next of those falls due. A front-end supplies
// its Display, its keyboard state and the hooks below; the terminal, whose
// terminal sets its own pace, keeps a loop of its own.
#pragma once
#include <cstdint>

#include "frontends/common/display.h"
#include "frontends/common/keyboard.h"
#include "frontends/common/pacing.h"
#include "platform/host.h"

// The longest sleep, so that nothing waits on a missed wake-up for long.
constexpr uint64_t kLongestSleepUs = 250000;

class RealTimeHost : public pc::Host {
 public:
  RealTimeHost(Display& display, KeyboardState& keyboard) : display_(display), keyboard_(keyboard) {}

  void Poll() override;
  void WaitUntil(uint64_t us) override;
  void WaitForKey(uint64_t next_tick_us) override;

 protected:
  // Puts a key into the BIOS buffer; a wait for a key ends after this service.
  void PushKey(pc::Key key);
  // Presents every frame, changed or not (for the window's bench figures).
  void PresentEveryFrame(bool every) { every_frame_ = every; }
  // A frame when one is due (see above).
  void PresentIfDue(uint64_t now_us);
  // When a change waiting to be shown can be presented.
  uint64_t NextPresentUs(uint64_t now_us) const;
  Display& display() const { return display_; }

  // The front-end's part of a service, in this order: the input that came
  // (events, queued keys; a signal's way out), each repeat of the held key,
  // then what time owes.
  virtual void TakeInput(uint64_t now_us) = 0;
  virtual void TakeRepeat(pc::Key key) { PushKey(key); }
  virtual void RunDue(uint64_t now_us) = 0;
  // When what time owes next falls due (a tick, the music's next buffer, a note's end).
  virtual uint64_t NextDueUs(uint64_t now_us) const = 0;
  // Sleeps until `until_us` at the latest, or until input comes; `now_us` is
  // the time the loop read before its last service.
  virtual void Sleep(uint64_t now_us, uint64_t until_us) = 0;
  // After each present, before it is counted: `first` for the run's first.
  virtual void Presented(uint64_t /*now_us*/, uint64_t /*interval_us*/, bool /*first*/) {}
  // After each service.
  virtual void Serviced(uint64_t /*now_us*/) {}
  // Whether a poll on the calling thread may service (a tick handler polls
  // from the window's audio thread; input and the window are the main thread's).
  virtual bool MayService() const { return true; }

 private:
  void Service(uint64_t now_us);
  uint64_t NextWakeUs(uint64_t now_us) const;

  Display& display_;
  KeyboardState& keyboard_;
  PresentPacer pacer_;
  bool every_frame_ = false;
  bool keys_pushed_ = false;
  uint64_t next_service_us_ = 0;
};
