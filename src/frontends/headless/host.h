// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The headless front-end: the virtual clock, keys from a script, snapshots,
// the event trace and the FM audio as a WAV file.
#pragma once
#include "frontends/common/options.h"
#include "frontends/headless/options.h"

// Runs the magazine under the script named in the options; returns only on an
// error before the start (status 2). The magazine's own end leaves the process.
int RunHeadless(const CommonOptions& common, const HeadlessOptions& options);
