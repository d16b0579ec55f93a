// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The recording's pictures for H.264 and VP9: RGB to BT.709 limited-range
// YUV 4:2:0, each chroma sample the mean of its 2 x 2 pixels (sited at their
// centre). Plain fixed-point arithmetic the compiler vectorises: several times
// faster than a general scaler's bicubic path, and as exact for pictures that
// are flat areas with sharp edges.
#pragma once
#include <cstdint>

// `width` x `height` (both even) pixels 0x00RRGGBB into the three planes.
void RgbToYuv420(const uint32_t* pixels, int width, int height, uint8_t* y_plane, int y_pitch, uint8_t* u_plane,
                 int u_pitch, uint8_t* v_plane, int v_pitch);
