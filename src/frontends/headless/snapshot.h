// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Snapshots of the screen: NAME.txt (mode, cursor, characters, attributes, DAC)
// and NAME.png (what a person would see).
#pragma once
#include <string>

#include "platform/host.h"

std::string SnapshotText(const pc::Screen& screen);
// Both files or neither; false with a reason in `error` when one cannot be written.
bool WriteSnapshot(const std::string& dir, const std::string& name, std::string& error);
