// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "services/console.h"

#include <cstring>

// Writes characters straight into the text page and uses the video BIOS for the cursor, scrolling
// and modes. The cursor position is not stored here: each output call asks the BIOS for it, so
// moves made elsewhere are respected. Positions are 1-based for callers and 0-based in the BIOS
// registers. Keyboard input keeps one pending scan code between calls, so an extended key takes
// two reads.
uint8_t TextAttribute = 0x07;

namespace {

struct {
  bool break_check = true;
  bool scan_pending = false;
  uint8_t pending_scan = 0;
} state = {};

constexpr uint8_t kCtrlBreak = 3;

void SetBiosCursor(int column, int row) {
  pc::Registers regs;
  regs.set_ah(0x02);
  regs.set_dh(static_cast<uint8_t>(row - 1));
  regs.set_dl(static_cast<uint8_t>(column - 1));
  pc::VideoBios(regs);
}

// Moves every row up by one and blanks the last in the current attribute.
void ScrollScreenUp() {
  pc::Registers regs;
  regs.set_ah(0x06);
  regs.set_al(1);
  regs.set_bh(TextAttribute);
  regs.set_dh(pc::kTextRows - 1);
  regs.set_dl(pc::kTextColumns - 1);
  pc::VideoBios(regs);
}

// On the bottom row the screen scrolls and the row number stays. The cursor itself is not moved;
// the caller does that with the updated row.
void NewLine(int& row) {
  if (row == pc::kTextRows) {
    ScrollScreenUp();
  } else {
    ++row;
  }
}

}  // namespace

void InitConsole() {
  TextAttribute = 0x07;
  // Restores the member defaults: the break check is on again and a half-read key is dropped.
  state = {};
}

void SetCtrlBreakCheck(bool on) { state.break_check = on; }

void MoveCursor(int column, int row) {
  if (column < 1 || column > pc::kTextColumns || row < 1 || row > pc::kTextRows) return;
  SetBiosCursor(column, row);
}

int CursorColumn() {
  pc::Registers regs;
  regs.set_ah(0x03);
  pc::VideoBios(regs);
  return regs.dl() + 1;
}

int CursorRow() {
  pc::Registers regs;
  regs.set_ah(0x03);
  pc::VideoBios(regs);
  return regs.dh() + 1;
}

void SetForeground(int colour) {
  TextAttribute = static_cast<uint8_t>((TextAttribute & 0xF0) | (colour & 0x0F));
}

void SetBackground(int colour) {
  // The mask 0x8F keeps the foreground and bit 7: colour 4 turns 0x07 into 0x47 and 0x87 into
  // 0xC7.
  TextAttribute = static_cast<uint8_t>((TextAttribute & 0x8F) | ((colour & 0x07) << 4));
}

void PutChar(uint8_t character) {
  int column = CursorColumn();
  int row = CursorRow();
  switch (character) {
    case 7:
      return;  // the bell: the virtual PC has no speaker
    case 8:
      if (column > 1) SetBiosCursor(column - 1, row);
      return;
    case 10:
      // A line feed keeps the column; starting a new line at the left also needs character 13.
      NewLine(row);
      SetBiosCursor(column, row);
      return;
    case 13:
      SetBiosCursor(1, row);
      return;
    default:
      break;
  }
  uint8_t* cell = pc::TextPage() + ((row - 1) * pc::kTextColumns + (column - 1)) * 2;
  cell[0] = character;
  cell[1] = TextAttribute;
  // Wrapping happens at once, so writing the bottom-right cell scrolls the screen.
  if (++column > pc::kTextColumns) {
    column = 1;
    NewLine(row);
  }
  SetBiosCursor(column, row);
}

void PutText(const std::string& text) {
  for (char c : text) PutChar(static_cast<uint8_t>(c));
}

void PutNumber(long value, int width) {
  std::string digits = std::to_string(value);
  // A number longer than the width is printed whole. The minus sign counts: -5 in width 4 gets two
  // blanks.
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), ' ');
  PutText(digits);
}

void ClearToLineEnd() {
  const int column = CursorColumn();
  const int row = CursorRow();
  uint8_t* cell = pc::TextPage() + ((row - 1) * pc::kTextColumns + (column - 1)) * 2;
  // Writes cells directly, so the cursor stays where it was.
  for (int c = column; c <= pc::kTextColumns; ++c, cell += 2) {
    cell[0] = ' ';
    cell[1] = TextAttribute;
  }
}

bool KeyWaiting() { return state.scan_pending || pc::KeyboardStatus(); }

uint8_t ReadKeyByte() {
  if (state.scan_pending) {
    state.scan_pending = false;
    return state.pending_scan;
  }
  const pc::Key key = pc::KeyboardRead();
  // Character 3 with a nonzero scan code is returned as an ordinary key even with the check on.
  if (key.character == kCtrlBreak && key.scan == 0 && state.break_check) {
    pc::Terminate(255);  // Ctrl-Break with the check on ends the program, as DOS does
  }
  // The scan code waits for the next call, which returns it without reading the keyboard.
  if (key.character == 0) {
    state.scan_pending = true;
    state.pending_scan = key.scan;
  }
  return key.character;
}

void PauseMs(uint32_t ms) { pc::DelayMs(ms); }

void SetVideoMode(uint8_t mode) {
  pc::Registers regs;
  regs.set_ah(0x00);
  regs.set_al(mode);
  pc::VideoBios(regs);
}

void CallVideoBios(pc::Registers& regs) { pc::VideoBios(regs); }

void CopyToTextPage(const uint8_t* cells) { std::memcpy(pc::TextPage(), cells, pc::kTextPageBytes); }
