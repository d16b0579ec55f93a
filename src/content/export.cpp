// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "content/export.h"

#include "content/articles.h"
#include "content/intro_module.h"
#include "content/intro_words.h"
#include "content/picture.h"
#include "content/screens.h"

namespace {

// Every built-in item, in its stored format.
const ExportItem kItems[] = {
    {"intro-words.bin", IntroWords},
    {"intro-picture.bin", IntroPicture},
    {"intro-module.hsc", {IntroModule, kIntroModuleBytes}},  // without its filler byte
    {"title-screen.bin", TitleScreen},
    {"article-frame-screen.bin", ArticleFrameScreen},
    {"closing-screen.bin", ClosingScreen},
    {"article-group-a.bin", ArticleGroupA},
    {"article-group-b.bin", ArticleGroupB},
};

}  // namespace

std::span<const ExportItem> ExportItems() { return kItems; }
