// The host keys (common/host_keys.h) in a terminal that sends them (xterm's
// Ctrl+F10 .. Ctrl+F12, as most terminals do; the Linux console does not):
// taken out before the keys reach the BIOS buffer, and their outcome shown for
// a moment in the terminal's title, so the screen itself stays the magazine's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"

struct TitleNote {
  uint64_t until_us = 0;  // when the note goes; 0: none shown
};

// Takes the host keys out of `keys` and runs them; returns the bytes that put
// the outcome into the terminal's title (the terminal's own title saved first),
// or nothing.
std::string RunTerminalHostKeys(TitleNote& note, std::vector<pc::Key>& keys, uint64_t now_us);
// The bytes that give the terminal its own title back once the note's moment
// has passed by `now_us` (or at once, with UINT64_MAX, at the end of the run).
std::string EndTitleNote(TitleNote& note, uint64_t now_us);
