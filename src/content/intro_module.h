// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The intro tune: an HSC-Tracker module of 13 107 bytes, stored with one zero
// filler byte after it.
#pragma once
#include <cstdint>

constexpr int kIntroModuleBytes = 13107;

extern const uint8_t IntroModule[kIntroModuleBytes + 1];
