// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The two FM chip emulators (--opl=nuked, the default, and --opl=woody) play
// the same music: the whole program's --audio at about the same level, from
// different cores.
#include "audio_levels.h"
#include "headless_run.h"

namespace {

TEST(FmCore, WoodyPlaysTheTuneAtNukedsLevelAndAnUnknownCoreIsRefused) {
  const std::string script = kToMainMenu + "run 8000\nkey ESC\n";
  const HeadlessResult nuked = RunHeadless(script, {"--audio=audio.wav"});
  const HeadlessResult woody = RunHeadless(script, {"--audio=audio.wav", "--opl=woody"});
  ASSERT_EQ(nuked.status, 0) << nuked.stderr_text;
  ASSERT_EQ(woody.status, 0) << woody.stderr_text;
  EXPECT_EQ(nuked.Events(), woody.Events()) << "the core changes nothing but the sound";
  const Audio a = ReadWav(nuked.dir / "audio.wav");
  const Audio b = ReadWav(woody.dir / "audio.wav");
  ASSERT_EQ(a.samples.size(), b.samples.size());
  EXPECT_NE(a.samples, b.samples) << "--opl=woody did not reach the chip";
  const double start_s = EventSeconds(nuked.trace, "music-start");
  const double fade_s = EventSeconds(nuked.trace, "music-fade");
  ASSERT_GT(fade_s, start_s + 5);
  // Second by second, the same music within a few decibels (measured: Woody 0.0 to 2.0 dB
  // the louder).
  for (double s = start_s; s + 1 <= fade_s; s += 1) {
    EXPECT_NEAR(b.LevelDb(s, s + 1), a.LevelDb(s, s + 1), 3.0) << "at " << s << " s";
  }
  const HeadlessResult bad = RunHeadless("key ESC\n", {"--opl=ymf262"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.stderr_text.find("--opl wants nuked or woody, got 'ymf262'"), std::string::npos) << bad.stderr_text;
}

}  // namespace
