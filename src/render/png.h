// Writes an RGB image as a PNG file.
#pragma once
#include <cstdio>
#include <string>

#include "render/render.h"

// False with a reason in `error` when the file cannot be written.
bool WritePng(const std::string& path, const Image& image, std::string& error);
// The same into a file opened for writing by the caller (closed here); `name`
// is for the error.
bool WritePng(std::FILE* file, const std::string& name, const Image& image, std::string& error);
