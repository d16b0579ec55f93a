// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "presentation/program.h"

#include "menus/frame.h"
#include "menus/menu_lists.h"
#include "music/music.h"
#include "presentation/exit_sequence.h"
#include "presentation/intro.h"
#include "presentation/title.h"
#include "reader/article_viewer.h"
#include "reader/screen_stack.h"
#include "services/console.h"

KeyName LastKey;
bool MainDone = false;
bool StoryDone = false;

namespace {

const KeyName kEscape(1, '\x1B');
const KeyName kEnter(1, '\x0D');
const KeyName kHiddenKey(1, '\xFF');

constexpr int kHiddenArticle = 13;
// Article number behind each entry; 0 where the entry opens no article.
constexpr int kMainArticles[8] = {0, 8, 0, 10, 9, 11, 12, 0};
constexpr int kStoryArticles[8] = {0, 2, 4, 6, 7, 5, 3, 1};

void OpenArticleNumber(int number) { OpenArticle(ArticleRefOf(number)); }

// Up or Down within entries 1 to 7: a move redraws the list, a stop at either
// end changes and redraws nothing.
void MoveHighlight(int16_t& selection, int step, void (*draw)()) {
  const int next = selection + step;
  if (next < 1 || next > 7) return;
  selection = static_cast<int16_t>(next);
  draw();
}

}  // namespace

KeyName WaitKeyName() {
  while (!KeyWaiting()) RunnerStep();
  return ReadKeyName();
}

// The viewer paints the whole screen; the save around it brings the menu back.
void OpenArticle(ArticleRef ref) {
  PushScreen();
  ShowArticle(ref);
  PopScreen();
}

void RunMainMenu() {
  MainSelection = 1;
  DrawMainMenu();
  MainDone = false;
  while (!MainDone) {
    LastKey = WaitKeyName();
    if (LastKey == kEscape) {
      MainDone = true;
    } else if (LastKey == kHiddenKey) {
      OpenArticleNumber(kHiddenArticle);
    } else if (LastKey == "UP") {
      MoveHighlight(MainSelection, -1, DrawMainMenu);
    } else if (LastKey == "DOWN") {
      MoveHighlight(MainSelection, +1, DrawMainMenu);
    } else if (LastKey == kEnter) {
      if (MainSelection == 2) {
        RunStoryMenu();
      } else if (MainSelection == 7) {
        MainDone = true;
      } else {
        OpenArticleNumber(kMainArticles[MainSelection]);
      }
    }
  }
}

void RunStoryMenu() {
  StoryDone = false;
  SetBackground(0);
  ExplodeFrame(51, 13, 80, 21);
  DrawStoryMenu();
  while (!StoryDone) {
    LastKey = WaitKeyName();
    if (LastKey == kEscape) {
      StoryDone = true;
    } else if (LastKey == "UP") {
      MoveHighlight(StorySelection, -1, DrawStoryMenu);
    } else if (LastKey == "DOWN") {
      MoveHighlight(StorySelection, +1, DrawStoryMenu);
    } else if (LastKey == kHiddenKey) {
      OpenArticleNumber(kHiddenArticle);
    } else if (LastKey == kEnter) {
      OpenArticleNumber(kStoryArticles[StorySelection]);
    }
  }
  SetBackground(0);
  for (int row = 13; row <= 21; ++row) {
    MoveCursor(51, row);
    PutText(std::string(30, ' '));
  }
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
  RunMainMenu();
  RunExit();
}
