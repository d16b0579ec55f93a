// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The properties the magazine relies on in its three stored text screens.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

enum class ScreenKind { kTitle, kFrame, kClosing };

constexpr int kScreenImageBytes = 4006;  // header (80, 25, 4000) and 2000 cells
using ScreenImage = std::span<const uint8_t, kScreenImageBytes>;

// Where a screen breaks a rule; row and column count from 1, 0 when the rule is about
// the whole screen (its header).
struct Violation {
  int row = 0;
  int column = 0;
  std::string rule;
};

// The first broken rule of one screen, or nothing when every rule holds.
std::optional<Violation> CheckScreen(ScreenKind kind, ScreenImage image);

// The title screen's logo (rows 3-8) must appear unchanged on the other two screens:
// rows 1-6 of the frame screen, whose gaps between strokes in its first and last
// row are filled with character 196, and rows 6-11 of the closing screen.
std::optional<Violation> CheckSameLogo(ScreenImage title, ScreenKind kind, ScreenImage other);
