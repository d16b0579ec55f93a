// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "presentation/exit_sequence.h"

#include "content/screens.h"
#include "music/music.h"
#include "services/console.h"
#include "services/palette.h"
#include "services/text_mode.h"

// Scrolls the whole text page 13 rows down and 9 back up, a row per retrace, so old rows 0-11 end
// in rows 4-15, then swaps in the closing text and terminates.
void RunExit() {
  FadeMusic();
  for (int i = 0; i < 13; ++i) {
    WaitRetrace();
    ScrollBand(ScrollDirection::kDown, 1, 0, 0, 24, 79, 0);
  }
  for (int i = 0; i < 9; ++i) {
    WaitRetrace();
    ScrollBand(ScrollDirection::kUp, 1, 0, 0, 24, 79, 0);
  }
  PauseMs(1000);
  ReadDac(WorkPalette);
  FadeOut(1);
  // Copied between the two fades, so the text changes while dark.
  CopyToTextPage(ClosingScreen + kTextScreenHeaderBytes);
  FadeIn(0);
  StopMusic();
  MoveCursor(1, 24);
  CursorOn();
  pc::Terminate(0);
}
