// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The intro tune's mix and voice leading, read from the stored module and heard
// through the program's own player: the lead above the bass, the arpeggio under
// the lead, an echo that never rubs a semitone against it, and an opening as full
// as what follows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "audio_levels.h"
#include "content/intro_module.h"
#include "music/music.h"

namespace {

constexpr int kOrderOffset = 1536;
constexpr int kPatternOffset = 1587;
constexpr int kPatternBytes = 1152;
constexpr int kPositions = 17;  // position 17 holds the loop marker
constexpr int kLead = 0, kEcho = 1, kBass = 2, kArp = 3;
constexpr uint64_t kTicksPerPosition = 64 * 2;

const uint8_t* Cell(const uint8_t* module, int pattern, int row, int channel) {
  return module + kPatternOffset + pattern * kPatternBytes + (row * 9 + channel) * 2;
}

// The pitch each channel sounds on each row of one pass, in semitones (-1 for
// none): a note sounds until the next note or key off on its channel.
std::vector<std::array<int, 9>> SoundingPitches(const uint8_t* module) {
  std::vector<std::array<int, 9>> rows;
  std::array<int, 9> now;
  now.fill(-1);
  for (int position = 0; position < kPositions; ++position) {
    const int pattern = module[kOrderOffset + position];
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < 9; ++c) {
        const uint8_t note = Cell(module, pattern, row, c)[0];
        if (note == 0x7F) now[static_cast<size_t>(c)] = -1;
        else if (note >= 1 && note <= 96) now[static_cast<size_t>(c)] = note;
      }
      rows.push_back(now);
    }
  }
  return rows;
}

// How many semitones above its note an instrument sounds: the carrier's
// frequency multiple (its low four bits; 0 stands for one half).
double OctaveShift(const uint8_t* module, int instrument) {
  static constexpr double kMultiple[16] = {0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 12, 15, 15};
  return 12 * std::log2(kMultiple[module[instrument * 12] & 0x0F]);
}

TEST(IntroTune, TheEchoNeverRubsASemitoneAgainstTheLead) {
  int together = 0, rubs = 0;
  for (const auto& row : SoundingPitches(IntroModule)) {
    if (row[kLead] < 0 || row[kEcho] < 0) continue;
    ++together;
    const int interval = std::abs(row[kLead] - row[kEcho]) % 12;
    rubs += interval == 1 || interval == 11;
  }
  EXPECT_EQ(rubs, 0) << "rows where the echo sounds a minor second or a major seventh";
  EXPECT_GT(together, kPositions * 64 / 2) << "the echo is heard for most of the tune";
}

TEST(IntroTune, TheArpeggioSoundsBelowTheLead) {
  double lead_lowest = 1e9, arp_highest = -1e9;
  for (const auto& row : SoundingPitches(IntroModule)) {
    if (row[kLead] >= 0) lead_lowest = std::min(lead_lowest, row[kLead] + OctaveShift(IntroModule, 0));
    if (row[kArp] >= 0) arp_highest = std::max(arp_highest, row[kArp] + OctaveShift(IntroModule, 3));
  }
  EXPECT_LT(arp_highest, lead_lowest);
}

// The opening and the theme (positions 0 to 6, 49 s): enough to hear the mix of
// every voice, at a quarter of the cost of a whole pass.
constexpr int kHeard = 7;

// The tune through the program's player on a test clock, summed up as it plays
// (a pass is six million frames: none are kept).
class IntroTuneMix : public MusicOnATestClock {
 protected:
  void SetUp() override {
    MusicOnATestClock::SetUp();
    host.keep = false;
  }
  // The RMS level over the next `positions` positions of what plays.
  double LevelDb(int positions) {
    host.ResetSums();
    host.RunTicks(static_cast<uint64_t>(positions) * kTicksPerPosition);
    return host.SummedLevelDb();
  }
  // The level of one channel alone: every other channel's cells blanked.
  double SoloLevelDb(int channel) {
    std::vector<uint8_t> module(IntroModule, IntroModule + kIntroModuleBytes);
    for (int p = 0; p < 10; ++p)
      for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 9; ++c) {
          if (c == channel) continue;
          uint8_t* cell = module.data() + (Cell(module.data(), p, r, c) - module.data());
          cell[0] = cell[1] = 0;
        }
    StartMusic(module.data(), 1);
    const double level = LevelDb(kHeard);
    StopMusic();
    return level;
  }
};

TEST_F(IntroTuneMix, TheLeadSitsThreeToSixDbAboveTheBass) {
  const double lead_db = SoloLevelDb(kLead);
  const double bass_db = SoloLevelDb(kBass);
  EXPECT_GE(lead_db - bass_db, 3.0) << "lead " << lead_db << " dB, bass " << bass_db << " dB";
  EXPECT_LE(lead_db - bass_db, 6.0) << "lead " << lead_db << " dB, bass " << bass_db << " dB";
}

TEST_F(IntroTuneMix, TheOpeningIsAsFullAsWhatFollows) {
  StartMusic(IntroModule, 1);
  const double opening_db = LevelDb(2);
  const double theme_db = LevelDb(kHeard - 2);
  EXPECT_GT(opening_db, theme_db - 2.0) << "opening " << opening_db << " dB, then " << theme_db << " dB";
}

}  // namespace
