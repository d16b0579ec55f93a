// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The canvas: the machine's screen through the shared source picture and the
// sharp-bilinear scaler (whole-number scales stay crisp), into a buffer of the
// canvas's size that the page draws at its next animation frame. Only what
// changed is scaled and handed over; a new canvas size redraws it all. The
// display sets the pace: a frame waits until the page has drawn the one before.
#pragma once
#include <cstdint>

#include "frontends/common/display.h"
#include "platform/host.h"

// The canvas as the host loop's display (frontends/common/display.h).
Display& CanvasDisplay();
