// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The tools' generated sources hold their data as C++ byte arrays: this writes
// the list between the braces, `per_line` values to a line.
#pragma once
#include <cstdint>
#include <ostream>
#include <span>

inline void WriteCppBytes(std::ostream& out, std::span<const uint8_t> bytes, size_t per_line) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    out << (i % per_line == 0 ? "\n    " : " ") << static_cast<int>(bytes[i]) << ",";
  }
  out << "\n";
}
