// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// GIF's variable-length LZW, as a frame's image data: the minimum code size,
// the codes in sub-blocks of at most 255 bytes, and the empty block that ends
// them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Appends `count` palette indices, each below 1 << min_bits (2 to 8), to `out`.
// Where `alternatives` (or nullptr) gives another index for a pixel that shows
// the same either way (transparent, or the colour it already has), the one that
// makes the longer string is taken.
void AppendLzw(const uint8_t* indices, const uint8_t* alternatives, size_t count, int min_bits,
               std::vector<uint8_t>& out);
