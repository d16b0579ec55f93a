// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Encodes an RGB image as PNG, in memory or into a file.
#pragma once
#include <string>

#include "render/render.h"

// The PNG file's bytes; false with a reason in `error` when it cannot be encoded.
bool EncodePng(const Image& image, std::string& bytes, std::string& error);
// False with a reason in `error` when the file cannot be written.
bool WritePng(const std::string& path, const Image& image, std::string& error);
