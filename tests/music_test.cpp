// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The music kit and the intro tune: the module's layout and form, its loop,
// the fade, the stop, the tick chaining, and the modules the kit refuses.
#include "music/music.h"

#include <adplug/hsc.h>
#include <adplug/silentopl.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "audio_levels.h"
#include "headless_run.h"
#include "frontends/common/export_content.h"
#include "content/intro_module.h"
#include "music/fading_opl.h"

namespace {

constexpr int kOrderOffset = 1536;
constexpr int kPatternOffset = 1587;
constexpr int kPatternBytes = 1152;
constexpr std::array<uint8_t, 17> kPositions = {0, 1, 2, 3, 4, 5, 6, 4, 5, 6, 7, 8, 7, 8, 4, 5, 6};
constexpr uint64_t kTicksPerPass = 17 * 64 * 2;  // every row lasts two ticks at the default speed

struct Cell {
  uint8_t note, effect;
};
Cell At(const uint8_t* module, int pattern, int row, int channel) {
  const uint8_t* c = module + kPatternOffset + pattern * kPatternBytes + (row * 9 + channel) * 2;
  return {c[0], c[1]};
}

TEST(IntroModule, HasTheStoredLayoutAndItsOrderList) {
  EXPECT_EQ(sizeof IntroModule, 13108u);
  EXPECT_EQ(IntroModule[kIntroModuleBytes], 0) << "the filler byte";
  for (size_t p = 0; p < kPositions.size(); ++p)
    EXPECT_EQ(IntroModule[kOrderOffset + p], kPositions[p]) << "position " << p;
  EXPECT_EQ(IntroModule[kOrderOffset + 17], 0xFF);
  // Every cell is a note (1..96), a key off (7Fh), nothing, or a change to a
  // defined instrument; no cell breaks the order list's form.
  std::set<int> defined;
  for (int i = 0; i < 128; ++i)
    for (int b = 0; b < 12; ++b)
      if (IntroModule[i * 12 + b] != 0) defined.insert(i);
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(defined.count(i)) << "channel " << i << " starts with instrument " << i;
  for (int p = 0; p < 10; ++p)
    for (int r = 0; r < 64; ++r)
      for (int c = 0; c < 9; ++c) {
        const Cell cell = At(IntroModule, p, r, c);
        if (cell.note == 0x80) {
          EXPECT_TRUE(defined.count(cell.effect)) << p << ":" << r << ":" << c;
          continue;
        }
        EXPECT_TRUE(cell.note <= 96 || cell.note == 0x7F) << p << ":" << r << ":" << c;
        EXPECT_NE(cell.effect, 0x01) << "a pattern break at " << p << ":" << r << ":" << c;
        EXPECT_NE(cell.effect & 0xF0, 0xD0) << "a position jump at " << p << ":" << r << ":" << c;
      }
  EXPECT_TRUE(MusicModulePlayable(IntroModule));
}

TEST(IntroModule, EveryPartOfTheFormHasItsVoices) {
  // Channels that strike notes in each pattern: the opening has the hook, the
  // bass, the arpeggio, the pads and a light beat from its first bar (each loop
  // comes back to it), the rest use all nine (melody, echo, bass, arpeggio, two
  // pads, three drums).
  const std::map<int, int> at_least = {{0, 7}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 9}, {8, 9}};
  for (const auto& [pattern, voices] : at_least) {
    int playing = 0;
    for (int c = 0; c < 9; ++c) {
      bool notes = false;
      for (int r = 0; r < 64; ++r) notes |= At(IntroModule, pattern, r, c).note >= 1 && At(IntroModule, pattern, r, c).note <= 96;
      playing += notes;
    }
    EXPECT_GE(playing, voices) << "pattern " << pattern;
  }
}

TEST(IntroModule, IsExportedAndOnePassLastsAboutTwoMinutesInAdPlug) {
  const auto dir = std::filesystem::temp_directory_path() / ("gvh-music-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string error;
  ASSERT_EQ(ExportContent(dir.string(), error), 0) << error;
  std::ifstream in(dir / "intro-module.hsc", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 13107u);
  EXPECT_EQ(0, std::memcmp(bytes.data(), IntroModule, bytes.size()));
  // The same library an outside player uses, reading the exported file.
  CSilentopl silent;
  ChscPlayer player(&silent);
  ASSERT_TRUE(player.load((dir / "intro-module.hsc").string(), CProvider_Filesystem()));
  const unsigned long pass_ms = player.songlength();
  EXPECT_NEAR(pass_ms, kTicksPerPass * 1000 / 18.2, 100);
  EXPECT_GT(pass_ms, 110000u);
  EXPECT_LT(pass_ms, 130000u);
  std::filesystem::remove_all(dir);
}

using MusicTest = MusicOnATestClock;

TEST_F(MusicTest, LoopsOverPositionsZeroToSixteenPassAfterPass) {
  host.render = false;  // six minutes of ticks; the sound is not looked at
  StartMusic(IntroModule, 1);
  std::vector<int> positions;
  std::vector<uint64_t> first_tick;
  for (uint64_t t = 0; t < 3 * kTicksPerPass + 4; ++t) {
    const int p = MusicPosition();
    if (positions.empty() || positions.back() != p) {
      positions.push_back(p);
      first_tick.push_back(t);
    }
    host.RunTicks(1);
  }
  std::vector<int> expected;
  for (int pass = 0; pass < 3; ++pass)
    for (size_t p = 0; p < kPositions.size(); ++p) expected.push_back(static_cast<int>(p));
  expected.push_back(0);
  EXPECT_EQ(positions, expected);
  // Each position lasts 64 rows of two ticks; the loop is seamless.
  // (The first row plays on the first tick, so the first position is seen for 127.)
  for (size_t i = 2; i < first_tick.size(); ++i) EXPECT_EQ(first_tick[i] - first_tick[i - 1], 128u) << i;
  EXPECT_EQ(host.Count("music-start"), 1);
}

TEST_F(MusicTest, AJumpInTheOrderListIsFollowed) {
  std::vector<uint8_t> module(IntroModule, IntroModule + kIntroModuleBytes);
  module[kOrderOffset + 3] = 0x81;  // after positions 0, 1 and 2: on at position 1
  host.render = false;
  StartMusic(module.data(), 1);
  std::vector<int> positions;
  for (int t = 0; t < 128 * 6; ++t, host.RunTicks(1))
    if (positions.empty() || positions.back() != MusicPosition()) positions.push_back(MusicPosition());
  EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 1, 2, 1, 2}));
}

TEST_F(MusicTest, FadeReachesTheQuietestLevelAfter63TicksWhileTheTuneRunsOn) {
  StartMusic(IntroModule, 1);
  host.RunTicks(3 * 128 + 40);  // well into the build before the theme: every voice plays
  const double before_db = host.audio.LevelDb(host.NowSeconds() - 1.5, host.NowSeconds());
  const int position = MusicPosition();
  FadeMusic();
  EXPECT_EQ(host.Count("music-fade"), 1);
  const double fade_s = host.NowSeconds();
  host.RunTicks(62);
  int below = 0;
  for (int op = 0; op < 18; ++op) below += MusicChip().Heard(op) && MusicChip().SentLevel(op) < 63;
  EXPECT_GT(below, 0) << "not yet all at the quietest level after 62 ticks";
  host.RunTicks(1);
  for (int op = 0; op < 18; ++op)
    if (MusicChip().Heard(op)) {
      EXPECT_EQ(MusicChip().SentLevel(op), 63) << "operator " << op;
    }
  // The player's own writes stay at the quietest level, and it plays on.
  host.RunTicks(200);
  for (int op = 0; op < 18; ++op)
    if (MusicChip().Heard(op)) {
      EXPECT_EQ(MusicChip().SentLevel(op), 63) << "operator " << op;
    }
  EXPECT_NE(MusicPosition(), position);
  const double tick_s = 65536.0 / 1193182.0;
  const double after_db = host.audio.LevelDb(fade_s + 63 * tick_s, fade_s + 63 * tick_s + 1.5);
  EXPECT_GT(before_db, -30.0) << "the music was playing before the fade";
  EXPECT_LE(after_db, before_db - 30.0) << "before " << before_db << " dB, after " << after_db << " dB";
  // Halfway down, the level has fallen by about half the fade's depth.
  const double half_db = host.audio.LevelDb(fade_s + 28 * tick_s, fade_s + 35 * tick_s);
  EXPECT_LT(half_db, before_db - 10.0);
  EXPECT_GT(half_db, after_db + 10.0);
}

TEST_F(MusicTest, StopSilencesAllVoicesAndGivesTheTickBack) {
  static int other_ticks = 0;
  other_ticks = 0;
  const pc::TickHandler other_handler = [] { ++other_ticks; return true; };
  pc::SetTickHandler(other_handler);
  StartMusic(IntroModule, 1);
  host.RunTicks(300);
  EXPECT_EQ(other_ticks, 0) << "an exclusive tick ends in the player's handler";
  EXPECT_GT(host.audio.LevelDb(host.NowSeconds() - 2, host.NowSeconds()), -30.0);
  StopMusic();
  EXPECT_EQ(host.Count("music-stop"), 1);
  EXPECT_EQ(MusicPosition(), -1);
  const double stop_s = host.NowSeconds();
  host.RunTicks(40);
  // Silent: what is left is the emulated chip's rest noise, a step or so of its
  // output per keyed-off operator whose phase still turns (about -75 dB).
  EXPECT_LT(host.audio.LevelDb(stop_s + 0.05, host.NowSeconds()), -65.0);
  EXPECT_LE(host.audio.Peak(stop_s + 0.05, host.NowSeconds()), 18);
  EXPECT_EQ(other_ticks, 40) << "the previous handler has the tick again";
  StopMusic();  // nothing plays: nothing happens
  FadeMusic();
  EXPECT_EQ(host.Count("music-stop"), 1);
  EXPECT_EQ(host.Count("music-fade"), 0);
  // Started twice, faded and stopped half-way: the first handler comes back,
  // and the next start plays at full level from the first position.
  StartMusic(IntroModule, 1);
  StartMusic(IntroModule, 1);
  FadeMusic();
  host.RunTicks(30);
  StopMusic();
  host.RunTicks(1);
  EXPECT_EQ(other_ticks, 41);
  StartMusic(IntroModule, 1);
  EXPECT_EQ(MusicPosition(), 0);
  EXPECT_EQ(MusicChip().Attenuation(), 0);
  host.RunTicks(300);
  EXPECT_GT(host.audio.LevelDb(host.NowSeconds() - 2, host.NowSeconds()), -30.0);
  StopMusic();
  EXPECT_EQ(pc::SetTickHandler(nullptr), other_handler);
}

TEST_F(MusicTest, ChainedTicksReachThePreviousHandlerAndDisabledMusicNeverStarts) {
  static int other_ticks = 0;
  other_ticks = 0;
  pc::SetTickHandler([] { ++other_ticks; return true; });
  StartMusic(IntroModule, 0);
  host.RunTicks(50);
  EXPECT_EQ(other_ticks, 50);
  EXPECT_GT(host.audio.Peak(0, host.NowSeconds()), 0);
  StopMusic();

  MusicEnabled = 0;
  StartMusic(IntroModule, 1);
  EXPECT_EQ(MusicPosition(), -1);
  host.RunTicks(10);
  EXPECT_EQ(other_ticks, 60);
  EXPECT_EQ(host.Count("music-start"), 1);
}

TEST_F(MusicTest, RefusesModulesThePlayerWouldCrashOnOrMisplay) {
  struct Edit {
    int offset;  // from the start of the module
    std::vector<uint8_t> bytes;
  };
  struct Case {
    const char* what;
    std::vector<Edit> edits;
    bool playable;
  };
  const int order = kOrderOffset;
  const int cell0 = kPatternOffset;  // pattern 0, row 0, channel 0
  const Case cases[] = {
      {"the first entry is the loop marker", {{order, {0xFF}}}, false},
      {"the first entry names a missing pattern", {{order, {10}}}, false},
      {"a later position names a missing pattern", {{order + 5, {12}}}, false},
      {"a position names a pattern past the player's fifty", {{order + 2, {0x40}}}, false},
      {"a jump lands on the loop marker", {{order + 2, {0x85, 0, 0, 0xFF}}}, false},
      {"a jump lands on another jump", {{order + 2, {0x83, 0x82}}}, false},
      {"a jump past the stored patterns' count", {{order + 4, {0x8C}}}, false},
      {"an instrument change past 127", {{cell0, {0x80, 200}}}, false},
      {"an early loop leaves a missing pattern out of reach", {{order + 1, {0xFF}}, {order + 5, {11}}}, true},
      {"a position jump effect (D4: on at 5) reaches it",
       {{order + 1, {0xFF}}, {order + 5, {11}}, {cell0, {0, 0xD4}}}, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> module(IntroModule, IntroModule + kIntroModuleBytes);
    for (const Edit& e : c.edits) std::copy(e.bytes.begin(), e.bytes.end(), module.begin() + e.offset);
    EXPECT_EQ(MusicModulePlayable(module.data()), c.playable) << c.what;
    if (c.playable) continue;
    StartMusic(module.data(), 1);
    EXPECT_EQ(MusicPosition(), -1) << c.what;
    EXPECT_EQ(pc::SetTickHandler(nullptr), nullptr) << c.what;
    host.RunTicks(5);
  }
  EXPECT_EQ(host.Count("music-start"), 0);
  EXPECT_EQ(host.audio.Peak(0, host.NowSeconds()), 0);
}

// The proxy alone, on a recording sink.
std::map<int, int> g_chip;
void Record(uint8_t reg, uint8_t value) { g_chip[reg] = value; }

TEST(FadingOpl, AttenuatesWhatIsHeardAndLeavesTheTimbreAlone) {
  g_chip.clear();
  FadingOpl opl(&Record);
  opl.init();
  opl.write(0xC0, 0x0A);  // voice 0: FM, feedback 5
  opl.write(0xC1, 0x01);  // voice 1: additive
  opl.write(0x40, 0x1E);  // voice 0 modulator: timbre
  opl.write(0x43, 0x80 | 4);  // voice 0 carrier, with key scaling bits
  opl.write(0x41, 10);    // voice 1 modulator: heard
  opl.write(0x44, 20);    // voice 1 carrier
  opl.SetAttenuation(10);
  EXPECT_EQ(g_chip[0x40], 0x1E);
  EXPECT_EQ(g_chip[0x43], 0x80 | 14);
  EXPECT_EQ(g_chip[0x41], 20);
  EXPECT_EQ(g_chip[0x44], 30);
  // Writes during the fade are attenuated too, and saturate at 63.
  opl.write(0x44, 60);
  EXPECT_EQ(g_chip[0x44], 63);
  opl.write(0x40, 0x05);
  EXPECT_EQ(g_chip[0x40], 0x05);
  // A voice that turns additive has its modulator turned down from then on.
  opl.write(0xC0, 0x0B);
  EXPECT_EQ(g_chip[0x40], 15);
  // Rhythm mode: the hi-hat and tom-tom modulators (voices 7 and 8) are heard.
  opl.write(0x51, 3);
  EXPECT_EQ(g_chip[0x51], 3);
  opl.write(0xBD, 0x20);
  EXPECT_EQ(g_chip[0x51], 13);
  opl.SetAttenuation(63);
  for (int op = 0; op < 18; ++op)
    if (opl.Heard(op)) {
      EXPECT_EQ(opl.SentLevel(op), 63) << op;
    }
  EXPECT_EQ(g_chip[0x43], 0x80 | 63) << "the key scaling bits are kept";
  // Silence keys every voice off with the fastest release.
  opl.write(0xB2, 0x31);
  opl.write(0x82, 0x42);
  opl.Silence();
  EXPECT_EQ(g_chip[0xB2], 0x11);
  EXPECT_EQ(g_chip[0x82], 0x4F);
  EXPECT_EQ(g_chip[0xBD], 0);
  for (int op = 0; op < 18; ++op) EXPECT_EQ(opl.SentLevel(op), 63) << op;
}

}  // namespace

namespace {

// The whole program with --audio: silent until music-start, music from then on,
// at least 30 dB down 63 ticks after music-fade, silent after music-stop. Each
// check applies once the run traces its event; the silence before the music
// holds for the whole run when there is none.
TEST(MusicInTheProgram, AudioFollowsTheMusicEvents) {
  const HeadlessResult run = RunHeadless(kToMainMenu + "run 3000\nkey ESC\n", {"--audio=audio.wav"});
  const Audio audio = ReadWav(run.dir / "audio.wav");
  ASSERT_EQ(audio.rate, pc::kFmSampleRate);
  ASSERT_EQ(audio.channels, 2);
  const double tick_s = 65536.0 / 1193182.0;
  const double start_s = EventSeconds(run.trace, "music-start");
  const double fade_s = EventSeconds(run.trace, "music-fade");
  const double stop_s = EventSeconds(run.trace, "music-stop");
  ASSERT_GT(start_s, 0.0);
  ASSERT_GT(fade_s, start_s);
  ASSERT_GT(stop_s, fade_s);
  EXPECT_EQ(audio.Peak(0, start_s), 0) << "silent before the music";
  EXPECT_GT(audio.LevelDb(start_s, fade_s), -40.0) << "music after music-start";
  // The exit stops the music 2.8 s into its fade, before the 63 ticks are over:
  // by then it is already far down, and 63 ticks after the fade it is silent.
  const double before_db = audio.LevelDb(fade_s - 1.0, fade_s);
  EXPECT_LE(audio.LevelDb(stop_s - 0.3, stop_s), before_db - 25.0) << "fading";
  EXPECT_LE(audio.LevelDb(fade_s + 63 * tick_s, fade_s + 63 * tick_s + 0.5), before_db - 30.0);
  EXPECT_LT(audio.LevelDb(stop_s + 0.05, audio.Seconds()), -65.0) << "silent after music-stop";
}

}  // namespace
