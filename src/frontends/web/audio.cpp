#include "frontends/web/audio.h"

#include <algorithm>
#include <vector>

#include "frontends/common/tick_clock.h"
#include "frontends/web/page.h"
#include "platform/fm_chip.h"
#include "platform/host.h"

namespace {

// How far rendering runs ahead of the device: two ticks (110 ms), so that a
// sleep between two ticks never leaves the worklet without samples.
constexpr int64_t kLeadFrames = 5462;
// Audio that stops this long while the page runs (a context the browser holds)
// hands the ticks back to the clock.
constexpr uint64_t kStallUs = 500000;
// How often a stopped device is looked at again.
constexpr uint64_t kStallPollUs = 50000;

struct {
  bool audio_time = false;
  uint64_t clock_ticks = 0;    // clock: the tick (since the run began) reached
  int64_t base_frame = 0;      // audio: the device frame that audio tick 0 falls on
  uint64_t audio_ticks = 0;    // audio: ticks passed since then, run or dropped
  int64_t rendered = 0;        // audio: frames since base_frame rendered (or passed in silence)
  int64_t frame_seen = 0;      // audio: the device frame at the last look
  uint64_t stalled_since_us = 0;
  uint64_t ticks_run = 0;
  std::vector<int16_t> samples;
} state = {};

void Tick() {
  ++state.ticks_run;
  pc::RunTimerTick();
}

void RunClock(uint64_t now_us) {
  const uint64_t run = TakeDueTicks(state.clock_ticks, pc::TicksSinceStart(now_us));
  for (uint64_t i = 0; i < run; ++i) Tick();
}

// Renders (or passes in silence) up to `target` frames since the base, running
// each tick when its frame is reached.
void RenderTo(int64_t target) {
  // A page held up for long drops the backlog, as the clock drops its ticks.
  const int64_t most = static_cast<int64_t>(TickFrame(kMaxCatchUpTicks)) + kLeadFrames;
  if (target - state.rendered > most) {
    state.rendered = target - most;
    while (static_cast<int64_t>(TickFrame(state.audio_ticks + 1)) <= state.rendered) ++state.audio_ticks;
  }
  const bool mute = page::Muted();
  const int64_t start = state.base_frame + state.rendered;
  state.samples.clear();
  while (state.rendered < target) {
    const auto next_tick = static_cast<int64_t>(TickFrame(state.audio_ticks + 1));
    const int64_t end = std::min(target, next_tick);
    if (!mute) {
      const size_t at = state.samples.size();
      state.samples.resize(at + static_cast<size_t>(2 * (end - state.rendered)));
      pc::RenderFm(&state.samples[at], static_cast<int>(end - state.rendered));
    }
    state.rendered = end;
    if (end == next_tick) {
      ++state.audio_ticks;
      Tick();
    }
  }
  if (!state.samples.empty()) {
    page::PushAudio(state.samples.data(), static_cast<int>(state.samples.size() / 2), start);
  }
}

}  // namespace

void RunAudio(uint64_t now_us) {
  const int64_t frame = page::AudioFrame();
  if (frame < 0) {
    if (!state.audio_time) {
      RunClock(now_us);
    } else if (state.stalled_since_us == 0) {
      state.stalled_since_us = std::max<uint64_t>(now_us, 1);
    } else if (now_us - state.stalled_since_us >= kStallUs) {
      state.audio_time = false;
      state.clock_ticks = pc::TicksSinceStart(now_us);  // level, so that the clock takes over without a burst
    }
    return;
  }
  state.stalled_since_us = 0;
  if (!state.audio_time) {
    state.audio_time = true;
    state.base_frame = frame + kLeadFrames;
    state.audio_ticks = 0;
    state.rendered = 0;
  }
  state.frame_seen = frame;
  const int64_t target = frame + kLeadFrames - state.base_frame;
  if (target > state.rendered) RenderTo(target);
}

uint64_t NextAudioWakeUs(uint64_t now_us) {
  if (!state.audio_time) return pc::TickTimeUs(state.clock_ticks + 1);
  if (state.stalled_since_us != 0) return now_us + kStallPollUs;
  const int64_t due = state.base_frame + static_cast<int64_t>(TickFrame(state.audio_ticks + 1)) - kLeadFrames;
  const int64_t frames = std::max<int64_t>(0, due - state.frame_seen);
  return now_us + static_cast<uint64_t>(frames) * 1000000 / pc::kFmSampleRate;
}

uint64_t AudioTicksRun() { return state.ticks_run; }
