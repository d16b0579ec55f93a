// Writes 8-bit RGB images as PNG files, for the previews the tools leave in the build tree.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// rgb holds width * height * 3 bytes, top row first. False if the file cannot be written.
bool WritePngRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
