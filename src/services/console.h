// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The colour text console: output at the cursor in the current attribute,
// the keyboard, pauses and video modes, as a DOS program's console unit gives them.
#pragma once
#include <cstdint>
#include <string>

#include "platform/pc.h"

// Background x 16 + foreground; callers may read and assign it directly.
extern uint8_t TextAttribute;

void InitConsole();
// Off: Ctrl-Break no longer ends the program and arrives as character 3.
void SetCtrlBreakCheck(bool on);

void MoveCursor(int column, int row);  // 1-based; a position off the screen is ignored
int CursorColumn();
int CursorRow();
void SetForeground(int colour);  // 0..15
void SetBackground(int colour);  // 0..7
void PutChar(uint8_t character);
void PutText(const std::string& text);
void PutNumber(long value, int width);  // right-aligned with leading blanks
void ClearToLineEnd();

bool KeyWaiting();
uint8_t ReadKeyByte();  // waits; an extended key gives 0, then its scan code
void PauseMs(uint32_t ms);
void SetVideoMode(uint8_t mode);  // 3 or 13h
void CallVideoBios(pc::Registers& regs);
void CopyToTextPage(const uint8_t* cells);  // 4000 bytes
