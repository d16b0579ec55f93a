// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* Video memory and the video BIOS (int 10h).
 *   00h set mode: 03h clears the text page to grey-on-black blanks, homes the
 *       cursor, loads the standard text palette and turns blinking on; 13h
 *       clears the frame buffer and loads the 256-colour palette (entry 0 black).
 *   01h cursor shape, 02h/03h set/get cursor position, 06h/07h scroll a
 *   rectangle up/down, 08h read character and attribute at the cursor,
 *   0Fh get mode and active page, 10h/03h blink or bright backgrounds.
 */
#include <algorithm>
#include <cstring>

#include "platform/fonts.h"
#include "platform/machine.h"

namespace pc {
namespace {

using internal::M;

uint8_t& Cell(int column, int row, int byte) {
  return M().text[static_cast<size_t>((row * kTextColumns + column) * 2 + byte)];
}

void SetMode(uint8_t mode) {
  internal::Machine& m = M();
  if ((mode & 0x7F) == 0x13) {
    m.mode = VideoMode::kGraphics;
    m.frame.fill(0);
    internal::LoadGraphicsPalette(m.dac);
    internal::Trace("mode 13h");
  } else {
    m.mode = VideoMode::kText;
    for (int i = 0; i < kTextPageBytes; i += 2) {
      m.text[static_cast<size_t>(i)] = ' ';
      m.text[static_cast<size_t>(i) + 1] = 0x07;
    }
    internal::LoadTextPalette(m.dac);
    internal::Trace("mode 3");
  }
  m.cursor = CursorState{};
  m.blink = true;
}

// Moves the rows of a rectangle by `lines` (up when positive), filling the rows
// that come free with blanks of `fill`; 0 lines, or more than the height, blanks it all.
void Scroll(int lines, bool up, int top, int left, int bottom, int right, uint8_t fill) {
  top = std::clamp(top, 0, kTextRows - 1);
  bottom = std::clamp(bottom, 0, kTextRows - 1);
  left = std::clamp(left, 0, kTextColumns - 1);
  right = std::clamp(right, 0, kTextColumns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;
  for (int i = 0; i < height; ++i) {
    const int row = up ? top + i : bottom - i;
    const int source = up ? row + lines : row - lines;
    for (int column = left; column <= right; ++column) {
      const bool inside = source >= top && source <= bottom;
      Cell(column, row, 0) = inside ? Cell(column, source, 0) : ' ';
      Cell(column, row, 1) = inside ? Cell(column, source, 1) : fill;
    }
  }
}

}  // namespace

uint8_t* TextPage() { return M().text.data(); }
uint8_t* FrameBuffer() { return M().frame.data(); }
const uint8_t* RomFont8x8() { return kRomFont8x8; }

void VideoBios(Registers& regs) {
  internal::Machine& m = M();
  m.last_op = internal::LastOp::kOther;
  switch (regs.ah()) {
    case 0x00:
      SetMode(regs.al());
      break;
    case 0x01:
      m.cursor.start_line = regs.ch();
      m.cursor.end_line = regs.cl();
      break;
    case 0x02:
      m.cursor.row = std::min<int>(regs.dh(), kTextRows - 1);
      m.cursor.column = std::min<int>(regs.dl(), kTextColumns - 1);
      break;
    case 0x03:
      regs.set_dh(static_cast<uint8_t>(m.cursor.row));
      regs.set_dl(static_cast<uint8_t>(m.cursor.column));
      regs.set_ch(m.cursor.start_line);
      regs.set_cl(m.cursor.end_line);
      break;
    case 0x06:
    case 0x07:
      Scroll(regs.al(), regs.ah() == 0x06, regs.ch(), regs.cl(), regs.dh(), regs.dl(), regs.bh());
      break;
    case 0x08:
      regs.set_al(Cell(m.cursor.column, m.cursor.row, 0));
      regs.set_ah(Cell(m.cursor.column, m.cursor.row, 1));
      break;
    case 0x0F:
      regs.set_al(static_cast<uint8_t>(m.mode));
      regs.set_ah(m.mode == VideoMode::kText ? 80 : 40);
      regs.set_bh(0);
      break;
    case 0x10:
      if (regs.al() == 0x03) m.blink = regs.bl() != 0;
      break;
    default:
      break;  // services the magazine never asks for
  }
}

Screen CurrentScreen() {
  const internal::Machine& m = M();
  return Screen{m.mode, m.text.data(), m.frame.data(), &m.dac, m.cursor, m.blink};
}

}  // namespace pc
