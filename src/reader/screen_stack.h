// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Saved text screens around the article viewer: each save goes to its own file,
// "KVX$SV." and the depth, and the last saved is the first restored.
#pragma once
#include <cstdint>

// Screens saved and not yet restored; 0 whenever none is.
extern int16_t ScreenSaveDepth;

void InitScreenStack();
// Saves the whole text page as the next deeper save.
void PushScreen();
// Restores the text page from the deepest save and deletes its file.
void PopScreen();
