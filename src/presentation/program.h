// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The program run: start-up in order, the menus, and the way out.
#pragma once
#include "content/articles.h"
#include "services/key_names.h"

extern KeyName LastKey;
extern bool MainDone;
extern bool StoryDone;

// Runs the magazine from start to end; the process ends inside.
[[noreturn]] void RunProgram();

KeyName WaitKeyName();
void OpenArticle(ArticleRef ref);
void RunMainMenu();
void RunStoryMenu();
