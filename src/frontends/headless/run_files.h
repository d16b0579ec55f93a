// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The files of a headless run, checked before any output is opened: no output
// may be the script or another output (the same file, or the same path).
#pragma once
#include <set>
#include <string>

#include "frontends/common/options.h"
#include "frontends/headless/options.h"

// `snapshot_names` are the names the script snaps (and "final"). False with a
// reason naming both when two of the files are one.
bool RefuseSharedFiles(const CommonOptions& common, const HeadlessOptions& options,
                       const std::set<std::string>& snapshot_names, std::string& error);
