// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/title_note.h"

namespace {

constexpr uint64_t kNoteUs = 2000000;
// xterm's title stack (CSI 22;2 t saves the title, CSI 23;2 t restores it) and
// OSC 2 to set it. A terminal without the stack ignores it and keeps our name.
constexpr const char* kSaveTitle = "\x1b[22;2t";
constexpr const char* kRestoreTitle = "\x1b[23;2t";

std::string SetTitle(const std::string& title) { return "\x1b]2;" + title + "\x07"; }

}  // namespace

std::string ShowTitleNote(TitleNote& note, const std::string& said, uint64_t now_us) {
  std::string out = note.until_us == 0 ? kSaveTitle : "";
  note.until_us = now_us + kNoteUs;
  return out + SetTitle("Glimmervoxhaven Issue #2 - " + said);
}

std::string EndTitleNote(TitleNote& note, uint64_t now_us) {
  if (note.until_us == 0 || now_us < note.until_us) return "";
  note.until_us = 0;
  return SetTitle("Glimmervoxhaven Issue #2") + kRestoreTitle;
}
