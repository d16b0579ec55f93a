// SPDX-License-Identifier: CC-BY-SA-4.0
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The intro picture: a sunset over a mountain lake under the magazine's name in chrome.
#pragma once
#include <array>
#include <cstdint>

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 200;
constexpr int kPictureFileBytes = 768 + kPictureWidth * kPictureHeight;

// The stored picture: the 768-byte palette, then the pixels, top row first.
// The same bytes on every run.
std::array<uint8_t, kPictureFileBytes> PaintScene();
