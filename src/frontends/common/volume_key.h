// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The volume host keys (host_keys.h) acting on the sound of audio_out.
#pragma once
#include <string>

#include "frontends/common/host_keys.h"

// Acts on a volume key (kMute, kVolumeDown, kVolumeUp) and says the outcome in
// a few words for a title bar: "volume 40 %", "sound muted". Volume goes in
// steps of 10 % from 0 to 100 %; a volume key also ends a mute.
std::string RunVolumeKey(HostKey key);
