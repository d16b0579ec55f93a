// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "presentation/title.h"

#include "menus/frame.h"
#include "menus/menu_layout.h"
#include "services/console.h"
#include "services/palette.h"
#include "services/text_colours.h"
#include "services/text_mode.h"

std::array<Runner, 12> Runners = {};
int32_t LastTick = 0;

namespace {

std::string CurtainLine;

constexpr uint8_t kUnderscore = 95;
constexpr uint8_t kFullBlock = 219;
// The curtain sweeps rows 13 to 24, where the runners run (they have row 25 too).
constexpr int kCurtainTop = 13, kCurtainBottom = 24;

// A linear congruential generator, as the Pascal run-time's: seed × 134775813 + 1.
struct {
  uint32_t seed = 0;
} state = {};

int32_t TickCount() { return static_cast<int32_t>(pc::BiosTickCount()); }

}  // namespace

uint16_t Random(uint16_t n) {
  state.seed = state.seed * 134775813u + 1u;
  return static_cast<uint16_t>((uint64_t{state.seed} * n) >> 32);
}

void InitRunners() {
  LastTick = TickCount();
  state.seed = pc::TimeOfDaySeconds() * 100u;  // the DOS clock's hundredths, seconds resolution
  for (Runner& runner : Runners) {
    runner.Column = static_cast<int16_t>(10 + Random(70));
    runner.Row = static_cast<int16_t>(13 + Random(13));
    runner.Speed = static_cast<int16_t>(1 + Random(2));
    runner.PreviousColumn = static_cast<int16_t>(runner.Column - runner.Speed);
    constexpr int16_t kColours[4] = {kDarkGrey, kLightGrey, kWhite, kLightGrey};  // light grey twice as likely
    runner.Colour = kColours[Random(4)];
  }
}

void RunnerStep() {
  const uint8_t saved = TextAttribute;
  SetBackground(kBlack);
  if (LastTick < TickCount()) {
    LastTick = TickCount();
    for (Runner& runner : Runners) {
      if (CharAt(runner.PreviousColumn, runner.Row) == kUnderscore) {
        MoveCursor(runner.PreviousColumn, runner.Row);
        PutChar(' ');
      }
      runner.PreviousColumn = runner.Column;
      runner.Column = static_cast<int16_t>(runner.Column + runner.Speed);
      if (runner.Column > 80) runner.Column = static_cast<int16_t>(runner.Column % 80);
      if (CharAt(runner.Column, runner.Row) == ' ') {
        SetForeground(runner.Colour);
        MoveCursor(runner.Column, runner.Row);
        PutChar(kUnderscore);
      }
    }
  }
  TextAttribute = saved;
}

void RunTitleScreen() {
  while (!KeyWaiting()) RunnerStep();
  while (KeyWaiting()) ReadKeyByte();
  SetBackground(kBlack);
  SetForeground(kWhite);
  for (int column = 80; column >= 1; --column) {
    for (int row = kCurtainTop; row <= kCurtainBottom; ++row) {
      MoveCursor(column, row);
      PutChar(kFullBlock);
    }
    WaitRetrace();
    RunnerStep();
    SetForeground(kWhite);
  }
  PauseMs(200);
  CurtainLine = std::string(80, static_cast<char>(kFullBlock));
  for (const int colour : {kLightGrey, kDarkGrey}) {
    SetForeground(colour);
    for (int row = kCurtainTop; row <= kCurtainBottom; ++row) {
      MoveCursor(1, row);
      PutText(CurtainLine);
    }
    PauseMs(200);
  }
  SetForeground(kLightGrey);
  for (int row = kCurtainTop; row <= kCurtainBottom; ++row) {
    MoveCursor(1, row);
    ClearToLineEnd();
  }
  const MenuLayout& menu = kMainMenuLayout;
  ExplodeFrame(menu.left, menu.top, menu.right, menu.bottom);
}
