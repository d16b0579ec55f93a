// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The web front-end: the virtual PC on the page's clock, shown on its canvas,
// typed on through its keyboard and touch events, heard through its audio
// worklet. The magazine's waits give the browser its turn (ASYNCIFY).
#pragma once

// Shows the start screen until the reader starts the run (not with `now`:
// the page's "read again" was that gesture), then runs the magazine, which
// ends the program.
[[noreturn]] void RunWeb(bool now);
