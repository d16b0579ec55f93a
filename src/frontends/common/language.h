// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// --lang: which edition of the articles a run shows. French is the magazine as
// it was made and stays the default; the environment is asked only for auto.
#pragma once
#include <optional>
#include <string_view>

#include "content/articles.h"

enum class Language : uint8_t { kFrench, kEnglish, kAuto };

std::optional<Language> ParseLanguage(std::string_view text);  // fr, en, auto

// The edition for a language; for kAuto, from LANGUAGE's first entry, else
// LC_ALL, LC_MESSAGES or LANG: French for fr_*, C, POSIX or nothing set, English
// for any other language.
Edition EditionFor(Language language);
// The same rule on one locale or language name ("de_DE.UTF-8", "fr:en", "C").
Edition EditionForLocale(std::string_view locale);
