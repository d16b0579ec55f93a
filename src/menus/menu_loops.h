// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The two menus' loops: Up and Down move the highlight, Enter opens the
// entry's article (or the story menu, or leaves), Escape leaves, character
// 255 opens the hidden article from either menu.
#pragma once
#include "content/articles.h"
#include "services/key_names.h"

// Waits for the next key, doing meanwhile what the screen does while it
// waits (the title's runners); the program hands it to the loops.
using KeyWait = KeyName (*)();

// Opens an article over the menu and brings the menu back, cell for cell.
void OpenArticle(ArticleRef ref);
// Runs the main menu until Escape or "Back To The Real World".
void RunMainMenu(KeyWait wait_key);
// Opens the story menu beside the main menu, runs it until Escape, and clears it away.
void RunStoryMenu(KeyWait wait_key);
