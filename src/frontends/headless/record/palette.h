// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// A GIF's picture: at most 256 colours. The screen itself never has more (the
// DAC's entries), but the scaler's blended seams add shades; those go to the
// nearest of the 256 commonest colours, so flat areas stay exact.
#pragma once
#include <cstdint>

// width x height pixels (0x00RRGGBB) as palette indices; `palette` gets 256 entries
// (0xFFRRGGBB, unused ones black).
void PalettePicture(const uint32_t* pixels, int width, int height, uint8_t* indices, int indices_pitch,
                    uint32_t* palette);
