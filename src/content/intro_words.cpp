// SPDX-License-Identifier: CC-BY-SA-4.0
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "content/intro_words.h"

// Each word is a length byte and 20 character bytes, zero after the text.
const uint8_t IntroWords[kIntroWordBytes * kIntroWordCount] = {
    7,  'W', 'e', 'l', 'c', 'o', 'm', 'e', 0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0,
    2,  'T', 'o', 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0,
    15, 'G', 'l', 'i', 'm', 'm', 'e', 'r', 'v', 'o', 'x', 'h', 'a', 'v', 'e', 'n', 0, 0, 0, 0, 0,
    8,  'I', 's', 's', 'u', 'e', ' ', '#', '2', 0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0,
};
