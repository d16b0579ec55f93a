// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "music/fading_opl.h"

#include <algorithm>

namespace {

// Register offset of each operator within the 20h-35h, 40h-55h, ... banks: three
// groups of six, 0-5, 8-13, 16-21 (modulators of voices 0-2, then their carriers).
constexpr std::array<uint8_t, 18> kOperatorOffset = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13,
                                                     16, 17, 18, 19, 20, 21};
constexpr uint8_t kKeyOn = 0x20;     // B0h-B8h
constexpr uint8_t kRhythmOn = 0x20;  // BDh: voices 6-8 play the five drums

// The operator behind a register offset, -1 for the offsets that have none.
int OperatorAt(int offset) {
  if (offset < 0 || offset > 21 || offset % 8 > 5) return -1;
  return offset / 8 * 6 + offset % 8;
}
int VoiceOf(int op) { return op / 6 * 3 + op % 6 % 3; }
bool IsCarrier(int op) { return op % 6 >= 3; }

}  // namespace

bool FadingOpl::Heard(int op) const {
  if (IsCarrier(op)) return true;
  const int voice = VoiceOf(op);
  // In rhythm mode the hi-hat and the tom-tom are single modulators.
  if ((rhythm_ & kRhythmOn) != 0 && voice >= 7) return true;
  return (connection_[static_cast<size_t>(voice)] & 1) != 0;
}

void FadingOpl::SendLevel(int op) {
  const size_t i = static_cast<size_t>(op);
  uint8_t value = level_[i];
  if (Heard(op)) {
    const int level = std::min(kQuietestLevel, (value & 0x3F) + attenuation_steps_);
    value = static_cast<uint8_t>((value & 0xC0) | level);
  }
  sent_level_[i] = value;
  Send(static_cast<uint8_t>(0x40 + kOperatorOffset[i]), value);
}

void FadingOpl::write(int reg, int val) {
  const auto r = static_cast<uint8_t>(reg);
  const auto v = static_cast<uint8_t>(val);
  if (r >= 0x40 && r <= 0x55) {
    const int op = OperatorAt(r - 0x40);
    if (op >= 0) {
      level_[static_cast<size_t>(op)] = v;
      SendLevel(op);
      return;
    }
  }
  if (r >= 0x80 && r <= 0x95) {
    const int op = OperatorAt(r - 0x80);
    if (op >= 0) sustain_release_[static_cast<size_t>(op)] = v;
  }
  if (r >= 0xB0 && r <= 0xB8) key_[r - 0xB0] = v;
  Send(r, v);
  // A change of who is heard changes which levels carry the attenuation.
  if (r >= 0xC0 && r <= 0xC8) {
    const int voice = r - 0xC0;
    const bool changed = ((connection_[static_cast<size_t>(voice)] ^ v) & 1) != 0;
    connection_[static_cast<size_t>(voice)] = v;
    if (changed && attenuation_steps_ > 0)
      for (int op = 0; op < 18; ++op)
        if (VoiceOf(op) == voice) SendLevel(op);
  }
  if (r == 0xBD) {
    const bool changed = ((rhythm_ ^ v) & kRhythmOn) != 0;
    rhythm_ = v;
    if (changed && attenuation_steps_ > 0)
      for (int op = 0; op < 18; ++op)
        if (VoiceOf(op) >= 7) SendLevel(op);
  }
}

void FadingOpl::init() {
  for (int reg = 0x01; reg <= 0xF5; ++reg) write(reg, 0);
}

void FadingOpl::SetAttenuation(int steps) {
  attenuation_steps_ = std::clamp(steps, 0, kQuietestLevel);
  for (int op = 0; op < 18; ++op) SendLevel(op);
}

void FadingOpl::Silence() {
  for (int op = 0; op < 18; ++op) {
    const size_t i = static_cast<size_t>(op);
    sustain_release_[i] |= 0x0F;  // fastest release
    Send(static_cast<uint8_t>(0x80 + kOperatorOffset[i]), sustain_release_[i]);
  }
  for (int voice = 0; voice < 9; ++voice) {
    key_[static_cast<size_t>(voice)] &= static_cast<uint8_t>(~kKeyOn);
    Send(static_cast<uint8_t>(0xB0 + voice), key_[static_cast<size_t>(voice)]);
  }
  rhythm_ &= 0xC0;  // rhythm mode and its drums off, the depth bits kept
  Send(0xBD, rhythm_);
  for (int op = 0; op < 18; ++op) {
    const size_t i = static_cast<size_t>(op);
    sent_level_[i] = static_cast<uint8_t>((level_[i] & 0xC0) | kQuietestLevel);
    Send(static_cast<uint8_t>(0x40 + kOperatorOffset[i]), sent_level_[i]);
  }
}
