// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// What the FM chip plays, and how loud it is over a stretch of time: for the
// music's module tests (rendered here, on a test clock) and for whole-program
// runs (read back from the headless front-end's --audio WAV, with the times of
// the music-start, music-fade and music-stop trace lines).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "music/music.h"
#include "platform/fm_chip.h"
#include "test_host.h"

struct Audio {
  int rate = pc::kFmSampleRate;
  int channels = 2;
  std::vector<int16_t> samples;  // interleaved

  double Seconds() const { return static_cast<double>(samples.size()) / channels / rate; }
  // RMS level in dB of full scale over [from_s, to_s); -200 for digital silence.
  double LevelDb(double from_s, double to_s) const {
    const auto [a, b] = Range(from_s, to_s);
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    if (b <= a || sum == 0) return -200;
    return 10 * std::log10(sum / static_cast<double>(b - a) / (32768.0 * 32768.0));
  }
  int Peak(double from_s, double to_s) const {
    const auto [a, b] = Range(from_s, to_s);
    int peak = 0;
    for (size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
    return peak;
  }

 private:
  std::pair<size_t, size_t> Range(double from_s, double to_s) const {
    auto at = [&](double s) {
      const double frame = std::max(0.0, s) * rate;
      return std::min(samples.size(), static_cast<size_t>(frame) * static_cast<size_t>(channels));
    };
    return {at(from_s), at(to_s)};
  }
};

// Reads a 16-bit PCM WAV file; empty samples when it is not one.
inline Audio ReadWav(const std::filesystem::path& path) {
  Audio audio;
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  auto u16 = [&](size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
  };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return audio;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = u32(at + 4);
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && at + 24 <= bytes.size()) {
      audio.channels = u16(at + 10);
      audio.rate = static_cast<int>(u32(at + 12));
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      const size_t n = std::min<size_t>(size, bytes.size() - at - 8) / 2;
      audio.samples.resize(n);
      if (n > 0) std::memcpy(audio.samples.data(), bytes.data() + at + 8, n * 2);
    }
    at += 8 + size + (size & 1);
  }
  return audio;
}

// The test clock, rendering the FM chip as time passes and running the timer
// ticks between, the way the headless front-end does.
class AudioHost : public TestHost {
 public:
  Audio audio;
  bool render = true;
  bool keep = true;         // false: only the running sums below, for long renders
  double sum_squares = 0;   // of every sample rendered since the last ResetSums
  uint64_t summed = 0;

  void ResetSums() { sum_squares = 0, summed = 0; }
  // The RMS level in dB of full scale of what was rendered since ResetSums.
  double SummedLevelDb() const {
    if (summed == 0 || sum_squares == 0) return -200;
    return 10 * std::log10(sum_squares / static_cast<double>(summed) / (32768.0 * 32768.0));
  }

  void WaitUntil(uint64_t us) override {
    while (now_us < us) {
      const uint64_t tick = pc::TickTimeUs(ticks_run + 1);
      const uint64_t step = std::min(us, tick);
      RenderTo(step);
      now_us = step;
      if (now_us >= tick) {
        ++ticks_run;
        pc::RunTimerTick();
      }
    }
  }
  // Lets `ticks` timer ticks pass, to the moment of the last one.
  void RunTicks(uint64_t ticks) { WaitUntil(pc::TickTimeUs(ticks_run + ticks)); }
  double NowSeconds() const { return static_cast<double>(now_us) / 1e6; }

 private:
  void RenderTo(uint64_t us) {
    if (!render) return;
    const uint64_t target = us * pc::kFmSampleRate / 1000000;
    while (frames_ < target) {
      int16_t buffer[2 * 1024];
      const int frames = static_cast<int>(std::min<uint64_t>(1024, target - frames_));
      pc::RenderFm(buffer, frames);
      for (int i = 0; i < 2 * frames; ++i) sum_squares += static_cast<double>(buffer[i]) * buffer[i];
      summed += static_cast<uint64_t>(2 * frames);
      if (keep) audio.samples.insert(audio.samples.end(), buffer, buffer + 2 * frames);
      frames_ += static_cast<uint64_t>(frames);
    }
  }
  uint64_t frames_ = 0;
};

// A fresh machine on a test clock that renders the chip, with music allowed.
class MusicOnATestClock : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::AttachHost(&host);
    pc::SetStartTimeOfDay(12 * 3600);
    pc::ResetMachine();
    InitMusic();
    MusicEnabled = 1;
  }
  void TearDown() override {
    StopMusic();
    pc::SetTickHandler(nullptr);
    pc::AttachHost(nullptr);
  }
  AudioHost host;
};

// The time of the first trace line "us event" naming `event`, in seconds; -1
// when there is none.
inline double EventSeconds(const std::vector<std::string>& trace, const std::string& event) {
  for (const std::string& line : trace) {
    const size_t space = line.find(' ');
    if (space != std::string::npos && line.substr(space + 1) == event) return std::stod(line.substr(0, space)) / 1e6;
  }
  return -1;
}
