// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* Video BIOS requests: 01h cursor shape, 06h/07h scroll up/down, 08h read the
 * character at the cursor (after 0Fh for the active page), 1003h blink toggle.
 */
#include "services/text_mode.h"

#include "services/console.h"

namespace {

void SetCursorShape(uint8_t start_line, uint8_t end_line) {
  pc::Registers regs;
  regs.set_ah(0x01);
  regs.set_ch(start_line);
  regs.set_cl(end_line);
  CallVideoBios(regs);
}

}  // namespace

void CursorOff() { SetCursorShape(0x14, 0x00); }

void CursorOn() { SetCursorShape(0x06, 0x07); }

void SetBlink(uint8_t mode) {
  pc::Registers regs;
  regs.ax = 0x1003;
  regs.set_bl(mode);
  CallVideoBios(regs);
}

uint8_t CharAt(int column, int row) {
  const int old_column = CursorColumn();
  const int old_row = CursorRow();
  MoveCursor(column, row);
  pc::Registers regs;
  regs.set_ah(0x0F);
  CallVideoBios(regs);  // BH: the active page, kept for the read below
  regs.set_ah(0x08);
  CallVideoBios(regs);
  MoveCursor(old_column, old_row);
  return regs.al();
}

void ScrollBand(ScrollDirection direction, uint8_t lines, uint8_t top, uint8_t left,
                uint8_t bottom, uint8_t right, uint8_t fill) {
  pc::Registers regs;
  regs.set_ah(direction == ScrollDirection::kUp ? 0x06 : 0x07);
  regs.set_al(lines);
  regs.set_ch(top);
  regs.set_cl(left);
  regs.set_dh(bottom);
  regs.set_dl(right);
  regs.set_bh(fill);
  CallVideoBios(regs);
}
