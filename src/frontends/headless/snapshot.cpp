// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/snapshot.h"

#include "frontends/common/output_file.h"
#include "frontends/common/screen_rows.h"
#include "render/png.h"

// The sections come in a fixed order, each under its own heading line. The cursor is reported as
// hidden in graphics mode, whatever its own state.
std::string SnapshotText(const pc::Screen& screen) {
  std::string out = screen.mode == pc::VideoMode::kGraphics ? "mode 13h\n" : "mode 3\n";
  const bool visible = screen.mode == pc::VideoMode::kText && screen.cursor.Visible();
  // Positions are stored from 0 and written from 1, so the top left cell reads "cursor 1 1".
  out += "cursor " + std::to_string(screen.cursor.column + 1) + " " +
         std::to_string(screen.cursor.row + 1) + (visible ? " visible\n" : " hidden\n");
  out += "rows\n" + CharacterRows(screen);
  out += "attributes\n" + AttributeRows(screen);
  out += "dac\n";
  // One line for each of the 256 colours, three values apiece: colour 2 comes from entries 6, 7
  // and 8.
  for (int i = 0; i < 256; ++i) {
    const auto& dac = *screen.dac;
    out += std::to_string(dac[static_cast<size_t>(i * 3)]) + " " +
           std::to_string(dac[static_cast<size_t>(i * 3 + 1)]) + " " +
           std::to_string(dac[static_cast<size_t>(i * 3 + 2)]) + "\n";
  }
  return out;
}

// Text and picture are made from the same Screen, and the PNG is encoded before any file is
// touched, so an encoding failure writes nothing. ReplaceFiles then gets both files in one call.
bool WriteSnapshot(const std::string& dir, const std::string& name, std::string& error) {
  const pc::Screen screen = pc::CurrentScreen();
  const std::string base = dir + "/" + name;
  std::string png;
  if (!EncodePng(RenderScreen(screen), png, error)) {
    error = base + ".png: " + error;
    return false;
  }
  const std::string text = SnapshotText(screen);
  return ReplaceFiles({{base + ".txt", text}, {base + ".png", png}}, error);
}
