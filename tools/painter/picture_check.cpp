// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "painter/picture_check.h"

#include <array>

#include "painter/scene.h"

std::optional<std::string> CheckPicture(std::span<const uint8_t> bytes) {
  if (bytes.size() != kPictureFileBytes) {
    return "a picture is " + std::to_string(kPictureFileBytes) + " bytes, this one " +
           std::to_string(bytes.size());
  }
  const char* kComponents[3] = {"red", "green", "blue"};
  for (size_t i = 0; i < 768; ++i) {
    if (bytes[i] > 63) {
      return "palette entry " + std::to_string(i / 3) + " " + kComponents[i % 3] + " is " +
             std::to_string(bytes[i]) + "; components run from 0 to 63";
    }
  }
  return std::nullopt;
}

int ColoursUsed(std::span<const uint8_t> bytes) {
  std::array<bool, 256> used{};
  for (size_t i = 768; i < bytes.size(); ++i) used[bytes[i]] = true;
  int count = 0;
  for (bool u : used) count += u ? 1 : 0;
  return count;
}
