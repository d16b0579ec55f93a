// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The intro picture: a 768-byte palette (components 0..63), then 320 x 200 pixels.
#pragma once
#include <cstdint>

constexpr int kPictureBytes = 64768;
constexpr int kPicturePaletteBytes = 768;

extern const uint8_t IntroPicture[kPictureBytes];
