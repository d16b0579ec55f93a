// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The three stored text screens: a 6-byte header (80, 25, 4000) and 4000 cell bytes.
#pragma once
#include <cstdint>

constexpr int kTextScreenBytes = 4006;
constexpr int kTextScreenHeaderBytes = 6;

extern const uint8_t TitleScreen[kTextScreenBytes];
extern const uint8_t ArticleFrameScreen[kTextScreenBytes];
extern const uint8_t ClosingScreen[kTextScreenBytes];
