// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The terminal front-end: the magazine in a text terminal on the real clock,
// drawn with 24-bit colour escapes and UTF-8, keys read from the raw terminal.
#pragma once
#include "frontends/common/options.h"
#include "frontends/terminal/options.h"

// Runs the magazine in the terminal on standard input and output; returns only
// on an error before the start (status 2). The magazine's own end leaves the
// process, as does a signal that ends processes (status 128 + its number; the
// terminal going away counts as SIGHUP, Ctrl+C under the size message as SIGINT).
int RunTerminal(const CommonOptions& common, const TerminalOptions& options);
