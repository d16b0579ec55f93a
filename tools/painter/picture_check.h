// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// What the magazine relies on in the stored picture: its size and a palette whose
// components stay within the DAC's 0..63.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The first broken rule, or nothing when the picture may be stored.
std::optional<std::string> CheckPicture(std::span<const uint8_t> bytes);

// How many different palette entries the pixels use.
int ColoursUsed(std::span<const uint8_t> bytes);
