// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Kitty graphics: an RGB image sent compressed (zlib) and base64-coded in
// chunks, and placed at the cursor over a given number of cells; one with the
// same id and placement replaces it. No answers are asked for.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Appends the image (`rgb`: width x height x 3 bytes) as image `id`, shown at
// the cursor over `columns` x `rows` cells without moving the cursor.
void EncodeKittyImage(uint32_t id, int width, int height, const std::vector<uint8_t>& rgb, int columns, int rows,
                      std::string& out);
// Removes every image from the screen and the terminal's memory.
constexpr char kKittyDeleteAll[] = "\x1b_Ga=d,d=A,q=2\x1b\\";
