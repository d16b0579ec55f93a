// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// When the music's timer ticks fall, for every front-end that runs them in real
// time: by audio frames while a sound device plays (the tick in audio time), and
// by the clock without one. Pure arithmetic, no device.
#pragma once
#include <cstdint>

// The audio frame (counted from the device's start) at which tick `n` falls:
// n x 65 536 / 1 193 182 s at 49 716 frames a second, about 2 730.6 per tick.
uint64_t TickFrame(uint64_t n);

// Ticks a clock may run at once after its thread was held up; more are
// dropped, as a PC loses the ticks that come while its interrupts are masked.
constexpr uint64_t kMaxCatchUpTicks = 4;

// How many ticks to run now for a clock whose due count (ticks since the run
// began) is `due`, `reached` being the count already run; moves `reached` on.
uint64_t TakeDueTicks(uint64_t& reached, uint64_t due);
