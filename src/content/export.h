// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Every built-in item in its stored format, under the name it is exported as.
#pragma once
#include <cstdint>
#include <span>

struct ExportItem {
  const char* file_name;
  std::span<const uint8_t> bytes;
};

std::span<const ExportItem> ExportItems();
