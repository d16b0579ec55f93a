// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/web/audio.h"

#include <algorithm>
#include <vector>

#include "frontends/common/tick_clock.h"
#include "frontends/web/page.h"
#include "platform/fm_chip.h"
#include "platform/host.h"

namespace {

// How far rendering runs ahead of the device (110 ms, two ticks), and how
// little may be left before the host must wake to render more (45 ms): the
// wake-ups that the runners' ticks bring anyway (one a tick) keep it topped up.
// The samples and the ticks stay exact whatever the wake-up's moment: a tick
// runs when the rendering reaches its frame. The lead is also how much later
// than its tick a change of the music is heard (with the device's own latency).
constexpr int64_t kLeadFrames = 5469;
constexpr int64_t kLowFrames = 2237;
// The device's clock moves in steps of its buffer: a wake-up sooner than this
// after the last look may find it where it was.
constexpr uint64_t kShortestAudioWaitUs = 5000;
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
  std::vector<float> left, right;
} state = {};

void Tick() {
  ++state.ticks_run;
  pc::RunTimerTick();
}

// Audio that stopped unasked (a context the browser holds): after kStallUs
// the clock takes the ticks back.
bool Stalled(uint64_t now_us) {
  if (state.stalled_since_us == 0) state.stalled_since_us = std::max<uint64_t>(now_us, 1);
  return now_us - state.stalled_since_us >= kStallUs;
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
  const int64_t start = state.base_frame + state.rendered;
  state.samples.resize(static_cast<size_t>(2 * (target - state.rendered)));
  int16_t* out = state.samples.data();
  while (state.rendered < target) {
    const auto next_tick = static_cast<int64_t>(TickFrame(state.audio_ticks + 1));
    const int64_t end = std::min(target, next_tick);
    pc::RenderFm(out, static_cast<int>(end - state.rendered));
    out += 2 * (end - state.rendered);
    state.rendered = end;
    if (end == next_tick) {
      ++state.audio_ticks;
      Tick();
    }
  }
  // The worklet plays them as they are: one array a channel, -1 to 1.
  const size_t frames = state.samples.size() / 2;
  state.left.resize(frames);
  state.right.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    state.left[i] = static_cast<float>(state.samples[2 * i]) / 32768.0f;
    state.right[i] = static_cast<float>(state.samples[2 * i + 1]) / 32768.0f;
  }
  page::PushAudio(state.left.data(), state.right.data(), static_cast<int>(frames), start);
}

}  // namespace

void RunAudio(uint64_t now_us) {
  // Muted, the device rests and the clock runs the ticks.
  const bool muted = page::Muted();
  const int64_t frame = muted ? -1 : page::AudioFrame();
  if (frame < 0) {
    if (state.audio_time && (muted || Stalled(now_us))) {
      state.audio_time = false;
      state.clock_ticks = pc::TicksSinceStart(now_us);  // level, so that the clock takes over without a burst
    }
    if (!state.audio_time) RunClock(now_us);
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
  const int64_t spare = state.base_frame + state.rendered - state.frame_seen - kLowFrames;
  const uint64_t wait_us = static_cast<uint64_t>(std::max<int64_t>(0, spare)) * 1000000 / pc::kFmSampleRate;
  return now_us + std::max(wait_us, kShortestAudioWaitUs);
}

uint64_t AudioTicksRun() { return state.ticks_run; }
