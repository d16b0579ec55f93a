// --export-content: every built-in item written into a folder in its stored format.
#pragma once
#include <string>

// The program's status: 0 when all is written; else a reason in `error` and 2
// when the folder cannot be had, pc::kOutputFailedStatus when a file cannot be
// written.
int ExportContent(const std::string& dir, std::string& error);
