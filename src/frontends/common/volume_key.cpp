// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/volume_key.h"

#include <algorithm>
#include <cassert>

#include "frontends/common/audio_out.h"

namespace {

// Changes the level or the mute state in the audio output, then words the reply from what it reads
// back there.
constexpr int kVolumeStepPercent = 10;

}  // namespace

std::string RunVolumeKey(HostKey key) {
  assert(key != HostKey::kScreenshot);
  int percent = AudioVolumePercent();
  if (key == HostKey::kMute) {
    SetAudioMuted(!AudioMuted());
  } else {
    // Any key but mute and up counts as down, so callers pass volume keys only.
    percent += key == HostKey::kVolumeUp ? kVolumeStepPercent : -kVolumeStepPercent;
    SetAudioVolumePercent(std::clamp(percent, 0, 100));
    SetAudioMuted(false);
  }
  if (AudioMuted()) return "sound muted";
  return "volume " + std::to_string(AudioVolumePercent()) + " %";
}
