// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/audio_out.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "test_host.h"

namespace {

std::atomic<int> handler_calls{0};
bool CountTick() {
  ++handler_calls;
  return true;
}

// Plays a steady note on channel 0 of the FM chip.
void KeyOnNote() {
  constexpr uint8_t kWrites[][2] = {{0x20, 0x01}, {0x40, 0x10}, {0x60, 0xF0}, {0x80, 0x77},
                                    {0x23, 0x01}, {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x77},
                                    {0xA0, 0x98}, {0xB0, 0x31}};
  for (const auto& w : kWrites) {
    pc::Out(pc::kFmAddress, w[0]);
    pc::Out(pc::kFmData, w[1]);
  }
}

// Waits (a liveness bound, not a speed check) until `ticks` more have run.
bool WaitForTicks(uint64_t ticks) {
  const uint64_t until = AudioTicksRun() + ticks;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (AudioTicksRun() < until) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class AudioOutTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    handler_calls = 0;
    previous_ = pc::SetTickHandler(CountTick);
    ticks_before_ = AudioTicksRun();
    file_ = ::testing::TempDir() + "audio_out_test_" + std::to_string(::getpid()) + ".raw";
  }
  void TearDown() override {
    StopAudioOut();
    SetAudioVolumePercent(100);
    SetAudioMuted(false);
    pc::SetTickHandler(previous_);
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    std::remove(file_.c_str());
    MachineTest::TearDown();
  }
  // SDL's disk driver stands in for a sound card: it plays in real time into a file.
  void UseDiskDevice() {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
  }
  std::vector<int16_t> Played() const {
    std::ifstream in(file_, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }

  // Ticks run in this test: the count goes on across the process.
  uint64_t Ticks() const { return AudioTicksRun() - ticks_before_; }

  pc::TickHandler previous_ = nullptr;
  uint64_t ticks_before_ = 0;
  std::string file_;
};

TEST(TickFrameTest, TicksFallEvery65536PitCyclesOfAudio) {
  EXPECT_EQ(TickFrame(0), 0u);
  EXPECT_EQ(TickFrame(1), 2730u);  // 2 730.6 frames
  EXPECT_EQ(TickFrame(5), 13653u);
  // A whole day of ticks is a whole day of samples, to the frame.
  EXPECT_EQ(TickFrame(1573040), uint64_t{1573040} * 65536 * 49716 / 1193182);
  EXPECT_NEAR(static_cast<double>(TickFrame(1573040)), 86400.0 * 49716, 49716.0);
}

TEST(TakeDueTicksTest, RunsWhatIsDueAndDropsABacklogBeyondFour) {
  struct Case {
    uint64_t reached, due, run;
  } cases[] = {
      {10, 10, 0}, {10, 9, 0},    // nothing due (or the clock behind the count)
      {10, 11, 1}, {10, 14, 4},   // up to the catch-up limit, all of it
      {10, 15, 4}, {10, 500, 4},  // a held-up thread: four, the rest dropped
  };
  for (const Case& c : cases) {
    uint64_t reached = c.reached;
    EXPECT_EQ(TakeDueTicks(reached, c.due), c.run) << c.reached << " -> " << c.due;
    EXPECT_EQ(reached, std::max(c.reached, c.due)) << "the count keeps level with the clock";
  }
}

TEST_F(AudioOutTest, DeviceRendersTheChipAndTicksInAudioTime) {
  UseDiskDevice();
  KeyOnNote();
  ASSERT_TRUE(StartAudioOut(false));
  EXPECT_EQ(NextClockTickUs(), UINT64_MAX);
  RunClockTicks(pc::TickTimeUs(50));  // the device owns the ticks
  ASSERT_TRUE(WaitForTicks(3));
  StopAudioOut();
  const uint64_t ticks = Ticks();
  EXPECT_EQ(static_cast<uint64_t>(handler_calls.load()), ticks);
  const std::vector<int16_t> samples = Played();
  // Each tick comes after its own samples: at least that many were played.
  EXPECT_GE(samples.size() / 2, TickFrame(ticks));
  int loud = 0;
  for (int16_t s : samples) loud += s > 500 || s < -500;
  EXPECT_GT(loud, 1000) << "the note is not in the output";
}

TEST_F(AudioOutTest, MutePlaysSilenceWithTheSameTicks) {
  UseDiskDevice();
  KeyOnNote();
  ASSERT_TRUE(StartAudioOut(true));
  ASSERT_TRUE(WaitForTicks(3));
  StopAudioOut();
  EXPECT_EQ(static_cast<uint64_t>(handler_calls.load()), Ticks());
  const std::vector<int16_t> samples = Played();
  EXPECT_GE(samples.size() / 2, TickFrame(Ticks()));
  for (int16_t s : samples) ASSERT_EQ(s, 0);
}

// The peak of the left channel over [from, to) frames.
int Peak(const std::vector<int16_t>& samples, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = 2 * from; i < std::min(samples.size(), 2 * to); i += 2) peak = std::max(peak, std::abs(int{samples[i]}));
  return peak;
}

TEST_F(AudioOutTest, TheVolumeScalesWhatIsPlayedAndZeroOrTheMuteIsSilence) {
  UseDiskDevice();
  KeyOnNote();
  // The device opens on a thread of its own; the ticks come from the clock meanwhile.
  StartAudioOutInBackground(false);
  ASSERT_TRUE(WaitForTicks(3));
  EXPECT_EQ(NextClockTickUs(), UINT64_MAX) << "the device took the ticks over";
  const auto played_frames = [&] { return Played().size() / 2; };
  // Each level plays for a few ticks; the frames where it changed are left out.
  struct Level {
    int percent;
    bool muted;
    size_t from = 0, to = 0;
  };
  Level levels[] = {{100, false}, {50, false}, {0, false}, {100, true}, {100, false}};
  for (Level& level : levels) {
    SetAudioVolumePercent(level.percent);
    SetAudioMuted(level.muted);
    ASSERT_TRUE(WaitForTicks(1));
    level.from = played_frames();
    ASSERT_TRUE(WaitForTicks(3));
    level.to = played_frames();
  }
  StopAudioOut();
  const std::vector<int16_t> samples = Played();
  const int full = Peak(samples, levels[0].from, levels[0].to);
  ASSERT_GT(full, 1000) << "the note is not in the output";
  EXPECT_NEAR(Peak(samples, levels[1].from, levels[1].to), full / 2, full / 50 + 1);
  EXPECT_EQ(Peak(samples, levels[2].from, levels[2].to), 0) << "0 %";
  EXPECT_EQ(Peak(samples, levels[3].from, levels[3].to), 0) << "muted";
  EXPECT_NEAR(Peak(samples, levels[4].from, levels[4].to), full, full / 50 + 1) << "back";
}

TEST_F(AudioOutTest, StoppingWhileTheDeviceIsStillOpeningWaitsForIt) {
  UseDiskDevice();
  StartAudioOutInBackground(false);
  StopAudioOut();
  EXPECT_NE(NextClockTickUs(), UINT64_MAX) << "no device left playing";
  StartAudioOutInBackground(true);
  ASSERT_TRUE(WaitForTicks(2));
  StopAudioOut();
}

TEST_F(AudioOutTest, StoppingWhileHoldingTheInterruptLockDoesNotHang) {
  UseDiskDevice();
  ASSERT_TRUE(StartAudioOut(false));
  ASSERT_TRUE(WaitForTicks(1));
  std::lock_guard<std::recursive_mutex> lock(pc::InterruptMutex());
  // The callback now waits for the lock; closing the device must not wait for it.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  StopAudioOut();
  SUCCEED();
}

// The tick handler runs on the audio thread: it notes that thread's signal mask.
sigset_t audio_thread_mask;
std::atomic<bool> mask_taken{false};
bool TakeThreadMask() {
  ::pthread_sigmask(SIG_BLOCK, nullptr, &audio_thread_mask);
  mask_taken = true;
  return true;
}

TEST_F(AudioOutTest, SignalsFromOutsideNeverReachTheAudioThread) {
  UseDiskDevice();
  pc::SetTickHandler(TakeThreadMask);
  ASSERT_TRUE(StartAudioOut(true));
  ASSERT_TRUE(WaitForTicks(1));
  StopAudioOut();
  ASSERT_TRUE(mask_taken.load());
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, SIGTSTP, SIGCONT, SIGWINCH}) {
    EXPECT_TRUE(sigismember(&audio_thread_mask, s)) << "signal " << s << " can land on the audio thread";
  }
  // A fault the thread causes itself still reaches it; the caller's own mask is as it was.
  EXPECT_FALSE(sigismember(&audio_thread_mask, SIGSEGV));
  sigset_t mine;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &mine);
  EXPECT_FALSE(sigismember(&mine, SIGINT));
}

TEST_F(AudioOutTest, TheClockAndADeviceHandTheTicksOverWithoutABurst) {
  const uint64_t at = pc::TicksSinceStart(NextClockTickUs());  // a tick a little ahead of the clock
  RunClockTicks(pc::TickTimeUs(at));
  EXPECT_EQ(Ticks(), 1u);
  UseDiskDevice();
  ASSERT_TRUE(StartAudioOut(true));
  // While the device ticks, the clock is only kept level with time.
  RunClockTicks(pc::TickTimeUs(at + 40));
  ASSERT_TRUE(WaitForTicks(2));
  StopAudioOut();
  const uint64_t by_device = Ticks() - 1;
  RunClockTicks(pc::TickTimeUs(at + 41));
  EXPECT_EQ(Ticks(), 1 + by_device + 1);
  EXPECT_EQ(NextClockTickUs(), pc::TickTimeUs(at + 42));
}

TEST_F(AudioOutTest, WithoutADeviceTheClockRunsTheTicks) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(StartAudioOut(false));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("no sound"), std::string::npos) << said;

  // The clock goes on from where it stands (earlier tests moved it): tick
  // numbers below count from there.
  const uint64_t base = pc::TicksSinceStart(NextClockTickUs()) - 1;
  struct Step {
    uint64_t tick;    // the moment of this tick after `base`...
    int64_t plus_us;  // ...and so much after it
    uint64_t reached;  // the tick the clock stands at then
    int calls;         // handler calls by then
  };
  const Step steps[] = {
      {0, 0, 0, 0},
      {1, -1, 0, 0},
      {1, 0, 1, 1},
      {3, 0, 3, 3},
      {3, 10, 3, 3},
      // Held up for seconds: the lost ticks are dropped, not played in a burst.
      {200, 0, 200, 7},
      {201, 0, 201, 8},
  };
  for (const Step& step : steps) {
    RunClockTicks(static_cast<uint64_t>(static_cast<int64_t>(pc::TickTimeUs(base + step.tick)) + step.plus_us));
    EXPECT_EQ(Ticks(), static_cast<uint64_t>(step.calls)) << step.tick;
    EXPECT_EQ(handler_calls.load(), step.calls) << step.tick;
    EXPECT_EQ(NextClockTickUs(), pc::TickTimeUs(base + step.reached + 1)) << step.tick;
  }
}

}  // namespace
