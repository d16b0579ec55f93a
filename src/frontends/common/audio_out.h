// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The FM chip through SDL's audio device, and the timer ticks that pace the
// music. With a device, the ticks run in audio time: SDL's audio thread renders
// the samples of one tick (1/18.2065 s), then runs the int 1Ch chain, both under
// pc::InterruptMutex(). Without one, the front-end's own thread runs the ticks
// from the real clock through RunClockTicks. Shared by the window and the
// terminal front-ends; it opens SDL's audio subsystem alone, no window needed.
#pragma once
#include <cstdint>

#include "frontends/common/tick_clock.h"

// Opens the default audio device at the FM chip's rate and starts it. `mute`
// starts muted: silence with the same timing. When no device can be had, writes one line
// to standard error and returns false: the run is silent and the caller ticks
// from the clock. SDL installs no signal handler of its own here. It may come
// after the run began (opening a device can take a tenth of a second): the
// clock's ticks until then and the device's after it follow on.
bool StartAudioOut(bool mute);
// The same on a thread of its own, so that the caller's frames keep flowing
// while a sound server answers (that can take a tenth of a second); the
// caller's clock runs the ticks until the device plays. StopAudioOut waits for
// the opening to finish.
void StartAudioOutInBackground(bool mute);

// The listener's volume over the chip's output, 0..100 % (100 at the start),
// and the mute; both may change while the device plays.
void SetAudioVolumePercent(int percent);
int AudioVolumePercent();
void SetAudioMuted(bool muted);
bool AudioMuted();

// Without a device, runs on this thread the ticks that have fallen due by
// `now_us` (microseconds since the run began, the host's clock); with one, does
// nothing. Call it at every poll and wake-up.
void RunClockTicks(uint64_t now_us);

// When the next clock tick falls, for the caller's sleep; UINT64_MAX when the
// audio device runs the ticks.
uint64_t NextClockTickUs();

// Stops the device (its callback has returned when this does) and closes SDL's
// audio subsystem. Safe to call more than once, and without a start, even
// while the caller holds pc::InterruptMutex().
void StopAudioOut();

// Timer ticks run so far in this process, by the device or the clock.
uint64_t AudioTicksRun();
