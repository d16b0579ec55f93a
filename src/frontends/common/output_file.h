// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Files that other programs read (snapshots, exported content), written whole
// under a temporary name in the same folder and renamed into place: a reader
// never sees half a file, and nothing is written through a link planted under
// the name or into a file that has other names.
#pragma once
#include <string>
#include <string_view>

// False with a reason in `error` (which names the file); then nothing is left
// behind and whatever stood at `path` is as it was.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error);
