// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The web edition's program: the page starts it with its own arguments
// (--now: "read again" was the gesture, no start screen). The articles'
// language is the page's to say (Module.page.english()), read when the run begins.
#include <cstring>

#include "frontends/web/host.h"

int main(int argc, char** argv) {
  bool now = false;
  for (int i = 1; i < argc; ++i) now = now || std::strcmp(argv[i], "--now") == 0;
  RunWeb(now);
}
