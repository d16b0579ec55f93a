// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "presentation/program.h"

#include <cstring>

#include "content/screens.h"
#include "menus/frame.h"
#include "menus/menu_loops.h"
#include "music/music.h"
#include "presentation/exit_sequence.h"
#include "presentation/intro.h"
#include "presentation/title.h"
#include "reader/screen_stack.h"
#include "services/console.h"

KeyName WaitKeyName() {
  while (!KeyWaiting()) RunnerStep();
  return ReadKeyName();
}

void ShowTitleArtwork() {
  std::memcpy(pc::TextPage(), TitleScreen + kTextScreenHeaderBytes, kTitleArtworkRows * pc::kTextColumns * 2);
}

void RunProgram() {
  InitConsole();
  InitScreenStack();
  InitWindows();
  InitMusic();
  InitRunners();
  SetCtrlBreakCheck(false);
  MusicEnabled = 1;
  RunIntro();
  RunTitleScreen();
  RunMainMenu(WaitKeyName);
  RunExit();
}
