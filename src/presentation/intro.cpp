// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "presentation/intro.h"

#include <cstring>

#include "content/intro_module.h"
#include "content/intro_words.h"
#include "content/picture.h"
#include "content/screens.h"
#include "menus/menu_lists.h"
#include "music/music.h"
#include "services/console.h"
#include "services/palette.h"
#include "services/text_mode.h"

namespace {

// Plays the opening: words that dissolve into one another, a picture reached through white, then
// the title text page. For each word RecolourBand and then DrawIntroWord prepare an 8-row band,
// and the dissolve itself only ramps two DAC entries, whose roles IntroInk swaps after each pass.
int16_t IntroInk = 1;  // 1 or 2: the DAC entry of the newest word

constexpr int kBandTop = 80;
constexpr int kBandRows = 8;

uint8_t& Pixel(int x, int y) { return pc::FrameBuffer()[y * pc::kFrameWidth + x]; }

// Byte 0 is the length and the text follows; a length above 20 is cut to 20.
std::string IntroWord(int index) {
  const uint8_t* word = IntroWords + index * kIntroWordBytes;
  return std::string(reinterpret_cast<const char*>(word + 1), word[0] <= 20 ? word[0] : 20);
}

}  // namespace

// Reduces the band to the previous word in one colour: with clear 1 and keep 2, leftovers of the
// older word (1) become 0, while 2 and the overlap 3 both become 2.
void RecolourBand(uint8_t clear_colour, uint8_t keep_colour) {
  for (int x = 0; x < pc::kFrameWidth; ++x) {
    for (int y = kBandTop; y < kBandTop + kBandRows; ++y) {
      uint8_t& p = Pixel(x, y);
      if (p == clear_colour) {
        p = 0;
      } else if (p != 0) {
        p = keep_colour;
      }
    }
  }
}

void DrawIntroWord(uint8_t ink, uint8_t under, const std::string& text) {
  const int n = static_cast<int>(text.size());
  const int left = (300 - 8 * n) / 2;
  const uint8_t* font = pc::RomFont8x8();
  for (int i = 1; i <= n; ++i) {
    const auto code = static_cast<uint8_t>(text[static_cast<size_t>(i - 1)]) & 0x7F;
    for (int j = 0; j < 8; ++j) {
      const uint8_t g = font[code * 8 + j];
      for (int k = 0; k < 8; ++k) {
        if (((g << k) & 0x80) == 0) continue;
        uint8_t& p = Pixel(left + 8 * i + k, kBandTop + j);
        // RunIntro passes 1 and 2 in either order, so a pixel both words share becomes 3, whose
        // DAC entry stays lit through the dissolve.
        p = p == under ? static_cast<uint8_t>(ink + under) : ink;
      }
    }
  }
}

void RunIntro() {
  SetVideoMode(0x13);
  SetDacEntry(1, 0, 0, 0);
  SetDacEntry(2, 0, 0, 0);
  SetDacEntry(3, 31, 63, 31);
  IntroInk = 1;
  int word = 0;
  for (int pass = 0; pass < kIntroWordCount; ++pass) {
    const auto ink = static_cast<uint8_t>(IntroInk);
    const auto other = static_cast<uint8_t>(3 - IntroInk);
    RecolourBand(ink, other);
    DrawIntroWord(ink, other, IntroWord(word));
    for (int s = 0; s <= 63; ++s) {
      WaitRetrace();
      // At s = 0 ink is black and other is (31, 63, 31); at s = 63 they have traded places.
      SetDacEntry(ink, static_cast<uint8_t>(s / 2), static_cast<uint8_t>(s), static_cast<uint8_t>(s / 2));
      SetDacEntry(other, static_cast<uint8_t>((63 - s) / 2), static_cast<uint8_t>(63 - s),
                  static_cast<uint8_t>((63 - s) / 2));
    }
    PauseMs(500);
    IntroInk = static_cast<int16_t>(IntroInk % 2 + 1);
    word = (word + 1) % kIntroWordCount;
  }
  PauseMs(500);
  ReadDac(WorkPalette);
  FadeToColour(63, 63, 63, 0);
  std::memcpy(WorkPalette.data(), IntroPicture, kPicturePaletteBytes);
  StorySelection = 1;
  std::memcpy(pc::FrameBuffer(), IntroPicture + kPicturePaletteBytes, pc::kFrameBytes);
  FadeFromColour(63, 63, 63, 0);
  PauseMs(3000);
  StartMusic(IntroModule, 1);
  ReadDac(WorkPalette);
  FadeOut(0);
  SetVideoMode(3);
  SetBlink(0);
  CursorOff();
  // The mode set reloaded the DAC, so the text palette is captured here and faded out before the
  // title is copied.
  ReadDac(WorkPalette);
  FadeOut(0);
  CopyToTextPage(TitleScreen + kTextScreenHeaderBytes);
  FadeIn(0);
}
