// The canvas: the machine's screen through the shared source picture and the
// sharp-bilinear scaler (whole-number scales stay crisp), into a buffer of the
// canvas's size that the page draws at its next animation frame. Only what
// changed is scaled and handed over; a new canvas size redraws it all.
#pragma once
#include <cstdint>

#include "platform/host.h"

// Whether the screen at `frame` differs from what the canvas shows and the
// display is ready for it (until it is, the page wakes the host when it draws).
bool VideoChanged(const pc::Screen& screen, uint64_t frame);
// Shows the screen as it is at `frame` when it changed and the display has
// drawn the frame before (always with `force`); true when a frame went to the page.
bool PresentVideo(const pc::Screen& screen, uint64_t frame, bool force);
// The shortest time between two presents: a retrace of the VGA (70.086 Hz).
// A slower display is kept up with by PresentVideo, which waits for its frames.
uint64_t MinPresentIntervalUs();
