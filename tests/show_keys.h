// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// PC keys as text, "(character,scan)" each, for test failure messages.
#pragma once
#include <string>
#include <vector>

#include "platform/pc.h"

inline std::string Show(const std::vector<pc::Key>& keys) {
  std::string out;
  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "(" + std::string&&.
  for (const pc::Key k : keys) {
    out += '(';
    out += std::to_string(k.character);
    out += ',';
    out += std::to_string(k.scan);
    out += ')';
  }
  return out;
}
