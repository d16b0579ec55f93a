// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The intro: word placement, the band's recolouring, the cross-fades and the
// exact order of its frames, pauses and palette writes.
#include "presentation/intro.h"

#include <cstring>

#include "content/intro_words.h"
#include "content/picture.h"
#include "content/screens.h"
#include "menus/menu_lists.h"
#include "music/music.h"
#include "services/console.h"
#include "services/palette.h"
#include "test_host.h"

namespace {

uint8_t& Pixel(int x, int y) { return pc::FrameBuffer()[y * 320 + x]; }

std::string Word(int index) {
  const uint8_t* w = IntroWords + index * kIntroWordBytes;
  return std::string(reinterpret_cast<const char*>(w + 1), w[0]);
}

// The columns a word's lit pixels span, drawn alone into an empty band.
std::pair<int, int> Span(const std::string& text) {
  std::memset(pc::FrameBuffer(), 0, pc::kFrameBytes);
  DrawIntroWord(1, 2, text);
  int first = 999, last = -1;
  for (int x = 0; x < 320; ++x) {
    for (int y = 0; y < 200; ++y) {
      if (Pixel(x, y) == 0) continue;
      EXPECT_TRUE(y >= 80 && y <= 87) << "outside the band at " << x << "," << y;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  return {first, last};
}

class IntroTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    InitConsole();
    InitMusic();
  }
};

TEST_F(IntroTest, WordsSitWhereTheirLengthPutsThem) {
  EXPECT_EQ(Word(0), "Welcome");
  EXPECT_EQ(Word(1), "To");
  EXPECT_EQ(Word(2), "Glimmervoxhaven");
  EXPECT_EQ(Word(3), "Issue #2");
  // Lit pixels lie in the first and last character cells: columns 130..185,
  // 150..165, 98..217 and 126..189.
  struct Case { int word, first, last; };
  for (const Case c : {Case{0, 130, 185}, Case{1, 150, 165}, Case{2, 98, 217}, Case{3, 126, 189}}) {
    const auto [first, last] = Span(Word(c.word));
    EXPECT_GE(first, c.first) << c.word;
    EXPECT_LT(first, c.first + 8) << c.word;
    EXPECT_LE(last, c.last) << c.word;
    EXPECT_GT(last, c.last - 8) << c.word;
  }
  const auto full = Span(std::string(20, '#'));  // the longest word fits
  EXPECT_GE(full.first, 78);
  EXPECT_LE(full.second, 237);
}

TEST_F(IntroTest, DrawingAndRecolouringFollowTheirRules) {
  std::memset(pc::FrameBuffer(), 0, pc::kFrameBytes);
  DrawIntroWord(1, 2, "T");
  int x = 0, y = 0;  // a pixel of the T
  for (int i = 0; i < pc::kFrameBytes && x == 0; ++i) {
    if (pc::FrameBuffer()[i] != 0) x = i % 320, y = i / 320;
  }
  EXPECT_EQ(Pixel(x, y), 1);
  Pixel(x, y) = 2;
  DrawIntroWord(1, 2, "T");
  EXPECT_EQ(Pixel(x, y), 3);  // over the other ink: the overlap entry
  Pixel(10, 81) = 2;
  Pixel(11, 81) = 3;
  Pixel(12, 81) = 1;
  Pixel(13, 79) = 1;  // above the band: never touched
  RecolourBand(1, 2);
  EXPECT_EQ(Pixel(10, 81), 2);
  EXPECT_EQ(Pixel(11, 81), 2);
  EXPECT_EQ(Pixel(12, 81), 0);
  EXPECT_EQ(Pixel(13, 79), 1);
  EXPECT_EQ(Pixel(x, y), 2);
  EXPECT_EQ(Pixel(0, 80), 0);
}

// Samples, at every retrace end, the colour on screen at chosen pixels.
class SamplingHost : public TestHost {
 public:
  std::vector<std::pair<int, int>> pixels;
  std::vector<std::vector<std::array<uint8_t, 3>>> samples;  // per vsync, per pixel
  void Trace(uint64_t us, const std::string& event) override {
    TestHost::Trace(us, event);
    if (event != "vsync" || pc::CurrentScreen().mode != pc::VideoMode::kGraphics) return;
    std::vector<std::array<uint8_t, 3>> row;
    const auto& dac = *pc::CurrentScreen().dac;
    for (auto [x, y] : pixels) {
      const uint8_t e = Pixel(x, y);
      row.push_back({dac[e * 3u], dac[e * 3u + 1], dac[e * 3u + 2]});
    }
    samples.push_back(row);
  }
};

// A pixel of the band lit, among the words drawn so far (bit i: word i), by
// exactly the given ones.
std::pair<int, int> PixelLitBy(int words, int drawn) {
  for (int x = 0; x < 320; ++x) {
    for (int y = 80; y < 88; ++y) {
      int lit = 0;
      for (int w = 0; w < 4; ++w) {
        std::memset(pc::FrameBuffer() + 80 * 320, 0, 8 * 320);
        DrawIntroWord(1, 2, Word(w));
        lit |= Pixel(x, y) != 0 ? 1 << w : 0;
      }
      if ((lit & drawn) == words) return {x, y};
    }
  }
  ADD_FAILURE() << "no pixel lit by exactly words " << words << " of " << drawn;
  return {0, 0};
}

TEST_F(IntroTest, CrossFadesKeepSharedStrokesLitAndTheTraceIsFrameExact) {
  SamplingHost sampling;
  // Pass 2 shows words 0 and 1; pass 3 adds word 2.
  sampling.pixels = {PixelLitBy(0b0011, 0b0011), PixelLitBy(0b0001, 0b0011), PixelLitBy(0b0010, 0b0011),
                     PixelLitBy(0b0101, 0b0111)};
  pc::AttachHost(&sampling);
  pc::ResetMachine();
  MusicEnabled = 1;
  RunIntro();

  // Pass 2 (vsyncs 64..127): words 1 and 2 cross-fade.
  for (int s = 0; s < 64; ++s) {
    const auto& at = sampling.samples[static_cast<size_t>(64 + s)];
    // At the retrace before step s is written, step s - 1 stands (pass 1's end at s = 0).
    const int shown = s == 0 ? 0 : s - 1;
    EXPECT_EQ(at[0], (std::array<uint8_t, 3>{31, 63, 31})) << s;  // in both words
    const auto old_level = static_cast<uint8_t>(63 - shown);
    EXPECT_EQ(at[1], (std::array<uint8_t, 3>{static_cast<uint8_t>(old_level / 2), old_level,
                                             static_cast<uint8_t>(old_level / 2)})) << s;
    const auto new_level = static_cast<uint8_t>(shown);
    EXPECT_EQ(at[2], (std::array<uint8_t, 3>{static_cast<uint8_t>(new_level / 2), new_level,
                                             static_cast<uint8_t>(new_level / 2)})) << s;
  }
  // Pass 3: a pixel of words 1 and 3 (not 2) rises from black like the rest of word 3.
  EXPECT_EQ(sampling.samples[128 + 1][3], (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(sampling.samples[128 + 63][3], (std::array<uint8_t, 3>{31, 62, 31}));

  std::vector<std::string> want = {"mode 13h"};
  const auto add = [&want](int times, std::initializer_list<const char*> events) {
    for (int i = 0; i < times; ++i) want.insert(want.end(), events.begin(), events.end());
  };
  for (int pass = 0; pass < 4; ++pass) {
    add(64, {"vsync"});
    add(1, {"pause 500"});
  }
  add(1, {"pause 500"});
  add(128, {"vsync", "palette"});
  add(1, {"pause 3000", "music-start"});
  add(64, {"vsync", "palette"});
  add(1, {"mode 3"});
  add(128, {"vsync", "palette"});
  EXPECT_EQ(sampling.trace, want);

  const pc::Screen screen = pc::CurrentScreen();
  EXPECT_EQ(screen.mode, pc::VideoMode::kText);
  EXPECT_FALSE(screen.blink);
  EXPECT_FALSE(screen.cursor.Visible());
  EXPECT_EQ(std::memcmp(screen.text, TitleScreen + kTextScreenHeaderBytes, 4000), 0);
  Palette text_palette;
  ReadDac(text_palette);
  EXPECT_EQ(WorkPalette, text_palette);
  EXPECT_EQ(StorySelection, 1);
  pc::AttachHost(&host);
}

TEST_F(IntroTest, WithoutMusicOnlyTheSoundChanges) {
  MusicEnabled = 0;
  RunIntro();
  EXPECT_EQ(host.Count("music-start"), 0);
  EXPECT_EQ(host.Count("pause 3000"), 1);
  EXPECT_EQ(host.Count("palette"), 5 * 64);  // flash, back, to black, text palette, title
  EXPECT_EQ(std::memcmp(pc::TextPage(), TitleScreen + kTextScreenHeaderBytes, 4000), 0);
}

}  // namespace
