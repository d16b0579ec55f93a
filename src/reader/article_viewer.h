// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The article viewer: the frame screen, the title and author in its header row,
// sixteen lines of text with a position indicator, and the scrolling keys.
#pragma once
#include <cstdint>
#include <string>

#include "content/articles.h"

constexpr int kLineBufferLines = 500;
constexpr int kLineBufferLineBytes = 81;  // a length byte and up to 80 characters
constexpr uint32_t kLineBufferBytes = kLineBufferLines * kLineBufferLineBytes;  // 40 500
// The run time's exit status when the heap cannot supply a block.
constexpr int kHeapOverflowStatus = 203;

// Shows the article until Escape. Takes its LineBuffer from the heap and gives it
// back; ends the program with status 203 when the heap cannot supply it.
void ShowArticle(ArticleRef ref);

// The text without the copies of the one-character string `trim` at its two
// ends, trailing ones first; a `trim` of any other length removes nothing.
std::string TrimChar(const std::string& text, const std::string& trim);
