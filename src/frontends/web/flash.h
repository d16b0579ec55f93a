// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The intro's flash for a reader who asks for reduced motion (the browser's
// prefers-reduced-motion): the screen fades to white and from white into the
// picture, every DAC entry lifted toward 63 by the same share. Shown softened,
// the same fades go through a dark grey instead: the magazine runs exactly as
// it does for everyone else, only the colours shown are changed. Pure.
#pragma once
#include <array>
#include <cstdint>

// The grey (of 63) that full white shows as.
constexpr int kSoftFlashLevel = 16;

// The DAC as shown: every component lowered by the share of white the flash
// has lifted the darkest component by, so that a palette with a black in it
// (the words' background, the picture's) shows unchanged, and all white shows
// as kSoftFlashLevel.
std::array<uint8_t, 768> SoftenFlash(const std::array<uint8_t, 768>& dac);
