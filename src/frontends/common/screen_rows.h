// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The text page written out a row a line, as the snapshots and the web page's
// mirror both give it: the characters as UTF-8, then the attributes as two
// hex digits a cell.
#pragma once
#include <string>

#include "platform/host.h"

std::string CharacterRows(const pc::Screen& screen);
std::string AttributeRows(const pc::Screen& screen);
