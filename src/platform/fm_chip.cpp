// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "platform/fm_chip.h"

#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>

#include <memory>

namespace pc {
namespace {

struct {
  FmCore core = FmCore::kNuked;
  std::unique_ptr<Copl> chip;
  uint8_t selected_register = 0;
} state = {};

Copl& Chip() {
  if (!state.chip) {
    if (state.core == FmCore::kWoody) {
      state.chip = std::make_unique<CWemuopl>(kFmSampleRate, true, true);  // 16-bit stereo
    } else {
      state.chip = std::make_unique<CNemuopl>(kFmSampleRate);
    }
  }
  return *state.chip;
}

}  // namespace

void SelectFmCore(FmCore core) {
  state.core = core;
  state.chip.reset();
  state.selected_register = 0;
}

void ResetFm() {
  Chip().init();
  state.selected_register = 0;
}

void FmWritePort(uint16_t port, uint8_t value) {
  if (port == 0x388) {
    state.selected_register = value;
  } else {
    Chip().write(state.selected_register, value);
  }
}

uint8_t FmStatus() { return 0; }  // no timer has expired: the magazine never starts one

void RenderFm(int16_t* stereo, int frames) {
  if (frames > 0) Chip().update(stereo, frames);
}

}  // namespace pc
