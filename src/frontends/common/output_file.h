// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Files that other programs read (snapshots, exported content, recordings), written whole
// under a temporary name in the same folder and renamed into place: a reader
// never sees half a file, and nothing is written through a link planted under
// the name or into a file that has other names.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// False with a reason in `error` (which names the file); then nothing is left
// behind and whatever stood at `path` is as it was.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error);
// Several files that belong together (a snapshot's text and picture): all of
// them, or none (nothing of the new ones left behind).
bool ReplaceFiles(const std::vector<std::pair<std::string, std::string_view>>& files, std::string& error);

// An output named on the command line (trace, audio, recording) may be a
// regular file, nothing yet, or a character device (/dev/null); anything else
// is refused before the run: a pipe would hold the start until someone reads
// it, a folder or a socket cannot be one. So is the magazine's own screen-save
// file in the current folder (KVX$SV.N), which the run empties and deletes.
// False with a reason naming `role` ("the trace") and the path.
bool CheckOutputPath(const std::string& role, const std::string& path, std::string& error);

// Opens an output for writing from its start as CheckOutputPath allows it,
// never waiting on what stands there (a pipe put there since is refused with
// ENXIO); nullptr with errno set.
std::FILE* OpenOutputStream(const std::string& path);

// The two steps of ReplaceFile, for a file written over a whole run (the
// recording). What may stand at `path` to be replaced: nothing, or a regular
// file with no other name; false with a reason otherwise.
bool MayReplace(const std::string& path, std::string& error);
// A new file beside `path` (".NAME.PID-N.tmp"), made by us alone (O_EXCL never
// follows a link), open for reading and writing; -1 with errno when it fails.
int CreateTemporary(const std::string& path, std::string& temporary);
