// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The screenshot key of the window and the terminal: the screen as the headless
// snapshot draws it (720 x 400 text, 640 x 400 mode 13h), as a PNG in the
// pictures folder, named by the date and time. The magazine never sees the key.
#pragma once
#include <ctime>
#include <string>

#include "platform/host.h"
#include "platform/pc.h"

// The screenshot key of host_keys.h (Ctrl+F5, as PC emulators take theirs).
bool IsScreenshotKey(pc::Key key);

// $XDG_PICTURES_DIR from the environment, else the one that user-dirs.dirs
// names ($XDG_CONFIG_HOME or ~/.config), when it is a folder; else ".".
std::string ScreenshotFolder();
// "glimmervoxhaven-2024-05-01-12-34-56.png"; a second one in the same second
// (`attempt` 1, 2, ...) gets "-2", "-3" before ".png".
std::string ScreenshotName(const std::tm& local_time, int attempt);
// Writes the screen into `folder` under a new name (never over a file, nor
// through a link planted there); the path it wrote, or a reason in `error`.
bool SaveScreenshot(const pc::Screen& screen, const std::string& folder, std::string& path, std::string& error);
// Saves the current screen into ScreenshotFolder() and says so in a line:
// "screenshot saved: PATH" or "screenshot failed: REASON".
std::string TakeScreenshot();
