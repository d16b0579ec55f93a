// Writes every built-in item in its stored format into a folder.
#pragma once
#include <string>

// False with a reason in `error` when the folder or a file cannot be written.
bool ExportContent(const std::string& dir, std::string& error);
