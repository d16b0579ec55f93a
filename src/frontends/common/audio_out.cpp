// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/audio_out.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "frontends/common/end_signals.h"
#include "frontends/common/say.h"
#include "platform/fm_chip.h"
#include "platform/host.h"

namespace {

// 512 frames is about 10 ms a buffer: the sound follows the picture closely and
// SDL's own buffering stays well under 50 ms.
constexpr Uint16 kBufferFrames = 512;

struct {
  std::atomic<SDL_AudioDeviceID> device{0};  // set once the device plays
  bool subsystem_open = false;
  bool stop_at_exit = false;  // StopAudioOut registered with atexit
  // Opens the device off the caller's thread; an SDL thread, so that SDL frees
  // what it keeps per thread (its error text) when it ends.
  SDL_Thread* opener = nullptr;
  std::atomic<bool> muted{false};
  std::atomic<int> volume_percent{100};
  std::atomic<bool> stopping{false};
  std::atomic<uint64_t> ticks_run{0};  // by the device and the clock together
  uint64_t clock_ticks = 0;            // the tick (since the run began) the clock has reached
  uint64_t device_ticks = 0;           // audio thread: ticks since the device started
  uint64_t frames_played = 0;          // audio thread: frames since the device started
} state = {};

// Takes the interrupt lock, unless the device is being closed meanwhile by a
// thread that may itself hold the lock.
bool LockInterrupts(std::unique_lock<std::recursive_mutex>& lock) {
  while (!lock.try_lock()) {
    if (state.stopping.load()) return false;
    SDL_Delay(1);
  }
  return true;
}

// The host's volume over what the chip rendered: silence at 0 % or muted.
void ApplyVolume(int16_t* samples, int count) {
  const int percent = state.muted.load() ? 0 : state.volume_percent.load();
  if (percent >= 100) return;
  for (int i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(samples[i] * percent / 100);
}

void FillAudio(void* /*user*/, Uint8* stream, int bytes) {
  auto* out = reinterpret_cast<int16_t*>(stream);
  int frames = bytes / 4;
  std::unique_lock<std::recursive_mutex> lock(pc::InterruptMutex(), std::defer_lock);
  if (state.stopping.load() || !LockInterrupts(lock)) {
    SDL_memset(stream, 0, static_cast<size_t>(bytes));
    return;
  }
  while (frames > 0) {
    const uint64_t next_tick = TickFrame(state.device_ticks + 1);
    const int chunk = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(frames),
                                                          next_tick - state.frames_played));
    // The chip runs on while muted, so that a note comes back as it stands now.
    pc::RenderFm(out, chunk);
    ApplyVolume(out, 2 * chunk);
    out += 2 * chunk;
    frames -= chunk;
    state.frames_played += static_cast<uint64_t>(chunk);
    if (state.frames_played == next_tick) {
      pc::RunTimerTick();
      ++state.device_ticks;
      state.ticks_run.fetch_add(1);
    }
  }
}

// Sound libraries write their own complaints to standard error while SDL tries
// them; a run without a device says so in one line of ours instead.
class QuietStderr {
 public:
  QuietStderr() : saved_(::dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

SDL_AudioDeviceID OpenDevice() {
  const QuietStderr quiet;
  // The audio thread (and any a sound library starts) is made now and takes
  // this mask: signals from outside stay with the main thread's handlers.
  const OutsideSignalsBlocked blocked;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  state.subsystem_open = true;
  SDL_AudioSpec want{};
  want.freq = pc::kFmSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = FillAudio;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to what the device plays, resampling included.
  return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

// Opens and starts the device; on failure, one line on standard error.
bool OpenAndStart() {
  const SDL_AudioDeviceID device = OpenDevice();
  if (device == 0) {
    Say("no sound (%s); the run goes on silent", SDL_GetError());
    if (state.subsystem_open) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state.subsystem_open = false;
    return false;
  }
  // From here on the device runs the ticks, and the clock stops running them.
  state.device = device;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void PrepareStart(bool mute) {
  StopAudioOut();
  state.muted = mute;
  state.stopping = false;
  state.device_ticks = 0;
  state.frames_played = 0;
  // The front-end handles SIGINT and SIGTERM itself; SDL would turn them into
  // quit events that a terminal front-end never reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!state.stop_at_exit) {
    // Whatever ends the process (a library's own exit included) stops the
    // device before the static destructors free the FM chip it renders.
    state.stop_at_exit = true;
    std::atexit(StopAudioOut);
  }
}

}  // namespace

bool StartAudioOut(bool mute) {
  PrepareStart(mute);
  return OpenAndStart();
}

void StartAudioOutInBackground(bool mute) {
  PrepareStart(mute);
  const OutsideSignalsBlocked blocked;  // the opener and the threads it starts leave them to the main thread
  state.opener = SDL_CreateThread(
      [](void*) { return OpenAndStart() ? 0 : 1; }, "gvh-sound-open", nullptr);
  if (state.opener == nullptr) OpenAndStart();  // no thread to be had: open it here
}

void SetAudioVolumePercent(int percent) { state.volume_percent = std::clamp(percent, 0, 100); }
int AudioVolumePercent() { return state.volume_percent.load(); }
void SetAudioMuted(bool muted) { state.muted = muted; }
bool AudioMuted() { return state.muted.load(); }

void RunClockTicks(uint64_t now_us) {
  const uint64_t due = pc::TicksSinceStart(now_us);
  if (state.device != 0) {
    state.clock_ticks = due;  // kept level, so that the clock takes over without a burst
    return;
  }
  const uint64_t run = TakeDueTicks(state.clock_ticks, due);
  if (run == 0) return;
  std::lock_guard<std::recursive_mutex> lock(pc::InterruptMutex());
  for (uint64_t i = 0; i < run; ++i) {
    state.ticks_run.fetch_add(1);
    pc::RunTimerTick();
  }
}

uint64_t NextClockTickUs() {
  if (state.device != 0) return std::numeric_limits<uint64_t>::max();
  return pc::TickTimeUs(state.clock_ticks + 1);
}

void StopAudioOut() {
  state.stopping = true;
  if (state.opener != nullptr) {
    SDL_WaitThread(state.opener, nullptr);
    state.opener = nullptr;
  }
  if (const SDL_AudioDeviceID device = state.device.exchange(0); device != 0) SDL_CloseAudioDevice(device);
  if (state.subsystem_open) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state.subsystem_open = false;
  }
}

uint64_t AudioTicksRun() { return state.ticks_run.load(); }
