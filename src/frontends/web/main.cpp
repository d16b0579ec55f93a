// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The web edition's program: the page starts it with its own arguments
// (--now: "read again" was the gesture, no start screen; --lang=en: the
// English edition of the articles, which the page's language control chose).
#include <cstring>

#include "content/articles.h"
#include "frontends/web/host.h"

int main(int argc, char** argv) {
  bool now = false;
  for (int i = 1; i < argc; ++i) {
    now = now || std::strcmp(argv[i], "--now") == 0;
    if (std::strcmp(argv[i], "--lang=en") == 0) SelectEdition(Edition::kEnglish);
  }
  RunWeb(now);
}
