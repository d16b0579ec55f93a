// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/language.h"

#include <cstdlib>

// Turns the --lang word into a Language and a Language into an Edition. An explicit choice maps
// straight across; only kAuto reads the environment, where EditionForLocale judges the first
// variable found non-empty. Words match exactly, so "FR" gives nullopt.
std::optional<Language> ParseLanguage(std::string_view text) {
  if (text == "fr") return Language::kFrench;
  if (text == "en") return Language::kEnglish;
  if (text == "auto") return Language::kAuto;
  return std::nullopt;
}

Edition EditionForLocale(std::string_view locale) {
  locale = locale.substr(0, locale.find(':'));  // LANGUAGE lists several
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return Edition::kFrench;
  // The name must end after "fr" or go on with a separator: "fr" and "fr_CA" are French, "fry" is
  // not. The size test comes first so that locale[2] exists when it is read.
  const bool french = locale.starts_with("fr") && (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' ||
                                                   locale[2] == '-' || locale[2] == '@');
  return french ? Edition::kFrench : Edition::kEnglish;
}

Edition EditionFor(Language language) {
  if (language == Language::kFrench) return Edition::kFrench;
  if (language == Language::kEnglish) return Edition::kEnglish;
  // The first non-empty value decides alone: with LANGUAGE=de, a French LANG is not looked at.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return EditionForLocale(value);
  }
  return Edition::kFrench;
}
