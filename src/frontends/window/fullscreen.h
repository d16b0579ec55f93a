// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Full screen for the window. Under a window manager that follows the desktop
// conventions (EWMH), SDL asks it to cover the screen. On a bare X server
// nothing would answer that request while SDL draws for the screen's size
// anyway, so there the window itself is moved over the whole screen and put
// back afterwards: a real full screen, and a window that stays whole.
#pragma once
#include <SDL.h>

// The flags SDL_CreateWindow needs for a window that starts in full screen
// (none on a bare X server, where FinishOpeningFullscreen does the work).
Uint32 FullscreenCreateFlags();
void FinishOpeningFullscreen(SDL_Window* window);

bool IsFullscreen(SDL_Window* window);
void SetFullscreen(SDL_Window* window, bool on);

// The window's size as the X server has it, at most `width` x `height` (what
// SDL believes): a window manager that ignores a full-screen request leaves
// SDL drawing for the whole screen into a window that stayed as it was.
void ClipToShownSize(SDL_Window* window, int& width, int& height);
