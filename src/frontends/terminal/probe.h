// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Asking the terminal what it can show: the primary device attributes (sixel
// is attribute 4), the kitty graphics query, the cell size in pixels, the
// sixel colour registers, its name and version, whether it takes 24-bit
// colours (a colour set, then read back with DECRQSS; XTGETTCAP for RGB and
// Tc), whether its palette can be asked and set (OSC 4) and how light its
// background is (OSC 11). The primary attributes are asked last: every
// terminal answers them, so their answer ends the wait.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "frontends/terminal/capabilities.h"

// How long the terminal has to answer; one that does not answer has nothing to show.
constexpr int kProbeTimeoutMs = 400;

// The questions. The Linux console gets only the primary attributes (it
// would show the others as text). Inside a multiplexer the kitty graphics
// query stays out: tmux takes it (an APC string) for the pane's title.
std::string ProbeQuestions(bool linux_console, bool multiplexer = false);
// After the answers: the title saved before the questions (xterm's title
// stack), in case a terminal took one of them for a title after all.
constexpr char kProbeTitleBack[] = "\x1b[23;2t";
// Asks for 256 sixel colour registers, then how many there are.
std::string RegisterQuestions();
// Gives the terminal's default number of sixel colour registers back.
constexpr char kRegistersReset[] = "\x1b[?1;2S";

// Takes the answers out of `bytes`; what is no answer (keys typed meanwhile)
// is appended to `rest`. True when the primary device attributes were among them.
bool ParseProbeAnswers(std::string_view bytes, ProbeAnswers& answers, std::string& rest);

// Writes `questions` to the terminal and reads until the primary attributes
// come back or the time is up; bytes that are no answer go to `typed` (an
// answer still coming included, for the keyboard's decoder to skip).
// `answering`: the time was up while the terminal was answering.
bool AskTerminal(const std::string& questions, ProbeAnswers& answers, std::string& typed, bool& answering);
// What the probe reads at most: far more than every answer together.
constexpr size_t kMostAnswerBytes = 65536;
// Everything the front-end needs to know: the environment read, the terminal
// asked (with 256 sixel registers asked for where sixel is to be used), the
// look chosen. What must be given back on the way out is registered with
// RestoreOnLeave. Keys typed meanwhile go to `typed`; `answering` as
// AskTerminal's. Where the environment alone decides the colours, `draw_first`
// gets the look before the wait, so that a terminal slow to answer (or
// answering nothing) shows a screen meanwhile.
TermLook FindLook(TerminalOptions::Pictures pictures, std::string& typed, bool& answering,
                  const std::function<void(const TermLook&)>& draw_first = nullptr);

// The cell size from the kernel's idea of the window (the pixel fields of TIOCGWINSZ).
void CellSizeFromKernel(ProbeAnswers& answers);
