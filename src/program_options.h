// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The program's command line: every front-end's options (each owns its own,
// frontends/*/options.h) and the program's own (which front-end, the content
// export, --help, --version), parsed from one table that --help is made from.
#pragma once
#include <optional>
#include <string>

#include "frontends/common/language.h"
#include "frontends/common/options.h"
#include "frontends/headless/options.h"
#include "frontends/terminal/options.h"
#include "frontends/window/options.h"

struct Options {
  CommonOptions common;
  WindowOptions window;
  TerminalOptions terminal;
  HeadlessOptions headless;
  Language language = Language::kFrench;  // --lang
  std::string export_dir;
  std::string export_text_dir;  // --export-text
  bool help = false;
  bool version = false;
};

// Parses argv; arguments not starting with "--" are ignored. On a usage error
// returns nothing and sets `error` to a one-line reason.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error);
const char* UsageText();
