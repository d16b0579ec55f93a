// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// --export-content: every built-in item written into a folder in its stored format.
#pragma once
#include <span>
#include <string>

// One file of an export: its name inside the folder (a sub-folder may lead it,
// as in "fr/01.txt") and its bytes.
struct ExportFile {
  std::string name;
  std::string bytes;
};

// Writes every file whole into `dir` (made if missing), with the same status and
// reasons as ExportContent. Ending signals wait until it is done.
int ExportFiles(const std::string& dir, std::span<const ExportFile> files, std::string& error);

// The program's status: 0 when all is written; else a reason in `error` and 2
// when the folder cannot be had, pc::kOutputFailedStatus when a file cannot be
// written.
int ExportContent(const std::string& dir, std::string& error);
