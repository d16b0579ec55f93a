// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// A terminal's look for the terminal tests: how it shows pictures, and the
// pixel size of its cells as it claims them (0 when it does not say).
#pragma once
#include "frontends/terminal/capabilities.h"

inline TermLook Look(PictureMode mode, int cell_width = 0, int cell_height = 0) {
  TermLook look;
  look.pictures = mode;
  look.cell_width_px = cell_width;
  look.cell_height_px = cell_height;
  return look;
}
