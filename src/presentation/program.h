// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The program run: start-up in order, the menus, and the way out.
#pragma once
#include "services/key_names.h"

// Runs the magazine from start to end; the process ends inside.
[[noreturn]] void RunProgram();

// The next key, the title's runners moving while none comes.
KeyName WaitKeyName();

// The title screen's artwork (its top rows, above the runners') on the text
// page, the rows below left as they are: for a front-end's own first screen
// before the run.
constexpr int kTitleArtworkRows = 12;
void ShowTitleArtwork();
