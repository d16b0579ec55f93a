// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The screen as text for the page (mirror.js): its mirror for screen readers
// and its reading view call these while the magazine sleeps.
#include <emscripten.h>

#include <string>

#include "frontends/web/screen_text.h"
#include "platform/host.h"

extern "C" {

// ScreenText of the screen now, NUL-terminated; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* gvh_screen_text() {
  static std::string text;
  text = ScreenText(pc::CurrentScreen());
  return text.c_str();
}

// ShownArticleText of the screen now ("" outside an article); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* gvh_article_text() {
  static std::string text;
  text = ShownArticleText(pc::CurrentScreen());
  return text.c_str();
}

}  // extern "C"
