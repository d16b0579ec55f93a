// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// --export-text: the articles of both editions as UTF-8 plain text, one file an
// article, and one HTML page with all of them, for e-readers, search engines
// and screen readers.
#pragma once
#include <string>
#include <vector>

#include "content/articles.h"
#include "frontends/common/export_content.h"

// One stored article read back as UTF-8: the title and the author without
// their labels, and the body's lines (the empty lines before it left out).
struct ArticleText {
  std::string title;
  std::string author;
  std::vector<std::string> body;
};

ArticleText ReadArticleText(Edition edition, int number);

// "fr/01.txt" ... "en/13.txt" and "index.html".
std::vector<ExportFile> ArticleTextFiles();

// The program's status, as ExportContent's.
int ExportText(const std::string& dir, std::string& error);
