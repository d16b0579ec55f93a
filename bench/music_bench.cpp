// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The cost of the music: the HSC player and the emulated FM chip together, as
// seconds of audio made per CPU second, and the player's ticks alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "content/intro_module.h"
#include "music/music.h"
#include "platform/fm_chip.h"
#include "platform/host.h"

namespace {

constexpr double kTickSeconds = static_cast<double>(pc::kPitCountsPerTick) / static_cast<double>(pc::kPitHz);

void StartIntroTune() {
  pc::ResetMachine();
  MusicEnabled = 1;
  StartMusic(IntroModule, 1);
}

// One timer tick at a time: the player's tick, then the tick's share of audio.
void BM_PlayerAndChip(benchmark::State& state) {
  StartIntroTune();
  std::vector<int16_t> buffer(2 * 4096);
  double owed_frames = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    pc::RunTimerTick();
    owed_frames += kTickSeconds * pc::kFmSampleRate;
    const int now = static_cast<int>(owed_frames);
    owed_frames -= now;
    pc::RenderFm(buffer.data(), now);
    frames += static_cast<uint64_t>(now);
    benchmark::DoNotOptimize(buffer.data());
  }
  StopMusic();
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter(static_cast<double>(frames) / pc::kFmSampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayerAndChip);

void BM_PlayerTicksOnly(benchmark::State& state) {
  StartIntroTune();
  for (auto _ : state) pc::RunTimerTick();
  StopMusic();
  state.counters["audio_s_per_cpu_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kTickSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayerTicksOnly);

}  // namespace
