// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/web/start_screen.h"

#include <string_view>

#include "platform/pc.h"
#include "presentation/program.h"

namespace {

void Centre(int row, std::string_view text, uint8_t attribute) {
  uint8_t* cells = pc::TextPage() + row * pc::kTextColumns * 2;
  const int column = (pc::kTextColumns - static_cast<int>(text.size())) / 2;
  for (size_t i = 0; i < text.size(); ++i) {
    cells[(column + static_cast<int>(i)) * 2] = static_cast<uint8_t>(text[i]);
    cells[(column + static_cast<int>(i)) * 2 + 1] = attribute;
  }
}

}  // namespace

void ShowStartScreen() {
  ShowTitleArtwork();
  uint8_t* page = pc::TextPage();
  for (int i = kTitleArtworkRows * pc::kTextColumns; i < pc::kTextColumns * pc::kTextRows; ++i) {
    page[i * 2] = ' ';
    page[i * 2 + 1] = 0x07;
  }
  Centre(16, "Press a key or tap to start", 0x0F);
  // As on the PC, the music begins with the picture, some eleven seconds in.
  Centre(18, "The music comes with the picture", 0x08);
  pc::Registers regs;
  regs.set_ah(0x01);  // cursor shape: none
  regs.set_ch(0x20);
  pc::VideoBios(regs);
}
