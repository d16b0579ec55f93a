// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "menus/menu_loops.h"

#include <string>

#include "menus/frame.h"
#include "menus/menu_layout.h"
#include "menus/menu_lists.h"
#include "reader/article_viewer.h"
#include "reader/screen_stack.h"
#include "services/console.h"

namespace {

KeyName LastKey;
bool MainDone = false;
bool StoryDone = false;

const KeyName kEscape(1, '\x1B');
const KeyName kEnter(1, '\x0D');
const KeyName kHiddenKey(1, '\xFF');

constexpr int kHiddenArticle = 13;
// Article number behind each entry; 0 where the entry opens no article.
constexpr int kMainArticles[8] = {0, 8, 0, 10, 9, 11, 12, 0};
constexpr int kStoryArticles[8] = {0, 2, 4, 6, 7, 5, 3, 1};
// The main menu's entries that do something else.
constexpr int kStoryEntry = 2, kLeaveEntry = 7;

void OpenArticleNumber(int number) { OpenArticle(ArticleRefOf(number)); }

// Up or Down within entries 1 to 7: a move redraws the list, a stop at either
// end changes and redraws nothing.
void MoveHighlight(int16_t& selection, int step, void (*draw)()) {
  const int next = selection + step;
  if (next < 1 || next > kMenuEntries) return;
  selection = static_cast<int16_t>(next);
  draw();
}

}  // namespace

// The viewer paints the whole screen; the save around it brings the menu back.
void OpenArticle(ArticleRef ref) {
  PushScreen();
  ShowArticle(ref);
  PopScreen();
}

void RunMainMenu(KeyWait wait_key) {
  MainSelection = 1;
  DrawMainMenu();
  MainDone = false;
  while (!MainDone) {
    LastKey = wait_key();
    if (LastKey == kEscape) {
      MainDone = true;
    } else if (LastKey == kHiddenKey) {
      OpenArticleNumber(kHiddenArticle);
    } else if (LastKey == "UP") {
      MoveHighlight(MainSelection, -1, DrawMainMenu);
    } else if (LastKey == "DOWN") {
      MoveHighlight(MainSelection, +1, DrawMainMenu);
    } else if (LastKey == kEnter) {
      if (MainSelection == kStoryEntry) {
        RunStoryMenu(wait_key);
      } else if (MainSelection == kLeaveEntry) {
        MainDone = true;
      } else {
        OpenArticleNumber(kMainArticles[MainSelection]);
      }
    }
  }
}

void RunStoryMenu(KeyWait wait_key) {
  const MenuLayout& menu = kStoryMenuLayout;
  StoryDone = false;
  SetBackground(kBlack);
  ExplodeFrame(menu.left, menu.top, menu.right, menu.bottom);
  DrawStoryMenu();
  while (!StoryDone) {
    LastKey = wait_key();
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
  SetBackground(kBlack);
  for (int row = menu.top; row <= menu.bottom; ++row) {
    MoveCursor(menu.left, row);
    PutText(std::string(static_cast<size_t>(menu.right - menu.left + 1), ' '));
  }
}
