// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Names for key presses: a key's own character, or an upper-case word for the
// cursor, paging and function keys; empty when no key waits or it has no name.
#pragma once
#include <string>

using KeyName = std::string;

// Takes the next waiting key (both bytes of an extended key); never waits.
KeyName ReadKeyName();
