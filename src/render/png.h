// Writes an RGB image as a PNG file.
#pragma once
#include <string>

#include "render/render.h"

// False with a reason in `error` when the file cannot be written.
bool WritePng(const std::string& path, const Image& image, std::string& error);
