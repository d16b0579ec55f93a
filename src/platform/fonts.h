// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The two fonts of the virtual PC, made at build time by tools/fontconv.
#pragma once
#include <cstdint>

namespace pc {
// The ROM's 8x8 shapes for codes 0..127: 8 bytes per code, bit 7 leftmost.
extern const uint8_t kRomFont8x8[128 * 8];
// The text mode's 8x16 shapes for all 256 codes; the ninth column is added when drawn.
extern const uint8_t kTextFont8x16[256 * 16];
}  // namespace pc
