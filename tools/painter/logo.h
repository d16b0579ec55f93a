// SPDX-License-Identifier: CC-BY-SA-4.0
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The lettering over the sky: the magazine's name in chrome, the issue under it,
// and the graphist's tag in a corner.
#pragma once
#include <cstdint>
#include <vector>

#include "painter/composition.h"
#include "painter/landscape.h"
#include "painter/lettering.h"

// A line of lettering and where it stands.
struct Lettering {
  const char* text;
  TextStyle style;
};

// The magazine's name across the top, strokes six or seven pixels wide.
Lettering NameLettering();

// The issue under the name's right end.
Lettering IssueLettering();

// Paints the name and the issue, with their outlines, shadows and glints.
void PaintLogo(const Ramps& r, const std::vector<Sample>& above, std::vector<uint8_t>& pixels);

// Signs the picture in the bottom right corner, as Barbapix signs her pictures.
void PaintSignature(const Ramps& r, std::vector<uint8_t>& pixels);
