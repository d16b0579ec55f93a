// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The music's timer ticks and the FM chip's samples. While the page's audio
// worklet plays, the ticks go by audio time: the samples up to a tick are
// rendered, then the int 1Ch chain runs, a little ahead of what the device
// plays, and the samples go to the worklet. Without running audio (none to be
// had, not started yet, held by the browser, or muted: the device then rests)
// the clock runs the ticks, as on a PC without a sound card.
#pragma once
#include <cstdint>

// Runs the ticks and renders the samples that have fallen due; call it at
// every service of the host.
void RunAudio(uint64_t now_us);
// When RunAudio next has something to do, for the host's sleep.
uint64_t NextAudioWakeUs(uint64_t now_us);
// Timer ticks run so far, by audio time or the clock.
uint64_t AudioTicksRun();
