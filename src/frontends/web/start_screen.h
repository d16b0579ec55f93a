// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The page's own first screen, shown before the magazine runs: the title's
// logo and a line that asks for the key or tap that starts the magazine (and
// lets the browser start its sound).
#pragma once

// Writes the start screen onto the machine's text page, the cursor hidden.
void ShowStartScreen();
