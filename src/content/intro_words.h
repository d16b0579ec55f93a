// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The four intro words, each a length byte and 20 character bytes.
#pragma once
#include <cstdint>

constexpr int kIntroWordBytes = 21;
constexpr int kIntroWordCount = 4;

extern const uint8_t IntroWords[kIntroWordBytes * kIntroWordCount];
