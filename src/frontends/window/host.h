// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The window front-end: the virtual PC on the real clock, shown in an SDL
// window, typed on through SDL's keyboard events, heard through audio_out.
#pragma once
#include "frontends/common/options.h"
#include "frontends/window/options.h"

// Runs the magazine in a window. Returns only when no window can be opened
// (status 2, after a line on standard error); otherwise the magazine's own
// end, a closed window (status 0), a signal that ends processes (128 + its
// number) or a lost display (status 1, after a line) leaves the process.
int RunWindow(const CommonOptions& common, const WindowOptions& options);
