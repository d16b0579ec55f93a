// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* The FM chip: an OPL2 behind ports 388h (register select) and 389h (data),
 * emulated at 49 716 Hz by one of AdPlug's cores: Nuked OPL3 (the default, the
 * closest to the real chip) or Woody's OPL (about a third of its cost).
 */
#pragma once
#include <cstdint>

namespace pc {

constexpr int kFmSampleRate = 49716;

enum class FmCore : uint8_t { kNuked, kWoody };

// Chooses the emulator; the chip is made anew, silent, at the next use. Call
// it before the machine is reset, never while audio is rendered.
void SelectFmCore(FmCore core);

void ResetFm();
void FmWritePort(uint16_t port, uint8_t value);
uint8_t FmStatus();
// Renders `frames` stereo frames (two 16-bit samples each) of what the chip plays now.
void RenderFm(int16_t* stereo, int frames);

}  // namespace pc
