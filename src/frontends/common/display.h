// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The picture side of a real-time front-end (the window, the web page's
// canvas): what its host loop (real_time_host.h) asks of it to show the
// machine's screen at the VGA's pace.
#pragma once
#include <cstdint>

#include "platform/host.h"

class Display {
 public:
  virtual ~Display() = default;
  // Whether the screen at `frame` differs from what is shown.
  virtual bool Changed(const pc::Screen& screen, uint64_t frame) = 0;
  // Shows the screen as it is at `frame` when it changed (always with
  // `force`); true when a frame was presented.
  virtual bool Present(const pc::Screen& screen, uint64_t frame, bool force) = 0;
  // The shortest time between two presents: a frame of the display when it
  // is slower than the VGA's retrace.
  virtual uint64_t MinPresentIntervalUs() const = 0;
};
