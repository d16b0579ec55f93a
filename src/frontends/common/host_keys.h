// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The keys that the host keeps for itself and the magazine never receives, in
// the convention PC emulators follow: Ctrl with a function key. This table is
// the one place that says which; the window and the terminal take these keys
// out before the rest reaches the BIOS buffer. F11 and Alt+Enter (the window's
// full screen) are the window's own and are not in it.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/pc.h"

enum class HostKey : uint8_t { kScreenshot, kMute, kVolumeDown, kVolumeUp };

// The host key that a PC key press is (Ctrl+F5, Ctrl+F10, Ctrl+F11, Ctrl+F12), if any.
std::optional<HostKey> HostKeyFor(pc::Key key);
// Takes the host keys out of `keys`, keeping the others in order; returns them.
std::vector<HostKey> TakeHostKeys(std::vector<pc::Key>& keys);
// One line per host key for --help: "  Ctrl+F11   volume down\n".
std::string HostKeysHelp();
