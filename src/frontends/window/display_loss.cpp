// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/window/display_loss.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace {

struct {
  void (*lost)() = nullptr;
  bool reported = false;
} state = {};

int OnConnectionLost(Display* /*display*/) {
  // Once only: a second loss is an Xlib call made on the way out.
  if (state.lost != nullptr && !state.reported) {
    state.reported = true;
    state.lost();
  }
  std::_Exit(1);
}

}  // namespace

void CatchDisplayLoss(void (*lost)()) {
  state.lost = lost;
  XSetIOErrorHandler(OnConnectionLost);
}
