// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The window's picture: the text page (720 x 400, the 9 x 16 font and the DAC's
// colours, as the headless PNG) or the mode 13h frame buffer (320 x 200), shown
// at 4:3 in a resizable window, letterboxed in black. Only what changed since
// the last presented frame is drawn again.
#pragma once
#include <cstdint>
#include <string>

#include "frontends/common/display.h"
#include "platform/host.h"

// Opens the window (960 x 720, or the largest multiple of 320 x 240 that fits
// the screen). SDL's video subsystem must be up.
bool OpenVideo(bool fullscreen, std::string& error);
void CloseVideo();
void ToggleFullscreen();
// A few words after the title ("press a key to close"); empty: the title alone.
void SetWindowNote(const std::string& note);
// The window was resized or uncovered: the next present draws even if the
// machine's screen has not changed.
void InvalidateVideo();

// The window as the host loop's display (frontends/common/display.h); it
// shows nothing before OpenVideo.
Display& WindowDisplay();
