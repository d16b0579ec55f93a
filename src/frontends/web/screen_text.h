// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The screen as text, for the page's mirror that a screen reader reads and for
// its reading view: the 80 x 25 text page as Unicode rows (code page 437, as the
// headless snapshots write them) with its attributes, and the article the
// viewer shows, whole. Pure: no browser call is made.
#pragma once
#include <string>

#include "platform/host.h"

// "mode 3" or "mode 13h", the 25 rows (UTF-8), then the 25 rows of attributes
// (two hex digits a cell), a line each.
std::string ScreenText(const pc::Screen& screen);

// The article the viewer shows, found by the title on its header row beside
// the position indicator: its title, its author, then its lines from the
// viewer's line 3 on as the viewer holds them (at most 80 characters), one a
// line (UTF-8). "" when no article is shown.
std::string ShownArticleText(const pc::Screen& screen);
