// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The outcome of a host key (frontends/common/host_keys.h) in a terminal that sends it
// (xterm's Ctrl+F10 .. Ctrl+F12, as most terminals do; the Linux console does
// not): shown for a moment in the terminal's title, so that the screen itself
// stays the magazine's.
#pragma once
#include <cstdint>
#include <string>

struct TitleNote {
  uint64_t until_us = 0;  // when the note goes; 0: none shown
};

// The bytes that put `said` ("volume 40 %") into the terminal's title until a
// moment after `now_us`, the terminal's own title saved first.
std::string ShowTitleNote(TitleNote& note, const std::string& said, uint64_t now_us);
// The bytes that give the terminal its own title back once the note's moment
// has passed by `now_us` (or at once, with UINT64_MAX, at the end of the run).
std::string EndTitleNote(TitleNote& note, uint64_t now_us);
