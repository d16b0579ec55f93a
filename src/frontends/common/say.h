// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// What the program says on standard error, whichever part of it speaks: one
// line each, after the program's name, as command-line tools do; and the
// status it ends with when it cannot start as asked.
#pragma once

// The start of every line on standard error.
constexpr const char* kMessagePrefix = "glimmervoxhaven: ";

// A usage error: an option, a script, a folder or a display that the run
// cannot use; nothing was started.
constexpr int kUsageErrorStatus = 2;

// Writes kMessagePrefix, the printf-formatted line and a newline to standard error.
void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
