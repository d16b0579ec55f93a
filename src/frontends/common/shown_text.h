// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Text from a script or the command line as an error line may show it: no byte
// that a terminal would take as a control (C0, DEL, C1, or anything that is not
// UTF-8) reaches it, each shown as \xNN instead, and a long word is cut.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t kShownCharacters = 60;  // then "..."

// A word (a key name, a command): cut after kShownCharacters.
std::string Shown(std::string_view text);
// A file's path: shown whole.
std::string ShownPath(std::string_view path);
