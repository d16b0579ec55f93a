// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// When the window presents a frame: at the start of a retrace of the virtual PC
// (70.086 a second), when the program has finished drawing the frame before;
// at most one per retrace, and on a slower display only as many as it shows
// (60 of the 70 a second at 60 Hz). Pure arithmetic on the host's clock.
#pragma once
#include <cstdint>

struct PresentPacer {
  uint64_t slot_us = 0;     // the next present's retrace starts no earlier
  uint64_t last_frame = 0;  // the retrace of the last present
  bool presented = false;
};

// Whether a frame may be presented now (in the retrace that has begun).
bool PresentAllowed(const PresentPacer& pacer, uint64_t now_us);
// Notes a present at `now_us`; `interval_us` is the display's frame time (no
// less than a retrace). Slots keep the display's average pace.
void NotePresent(PresentPacer& pacer, uint64_t now_us, uint64_t interval_us);
// When a change waiting to be shown can be presented: the start of a retrace,
// or now when that retrace has begun.
uint64_t NextPresentUs(const PresentPacer& pacer, uint64_t now_us);
