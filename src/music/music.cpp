// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "music/music.h"

#include <adplug/hsc.h>
#include <binstr.h>

#include <array>
#include <memory>
#include <string>

#include "music/fading_opl.h"
#include "platform/pc.h"

uint8_t MusicEnabled = 0;

namespace {

constexpr int kOrderOffset = 128 * 12;
constexpr int kPlayedPositions = 50;  // the player wraps before the 51st entry
constexpr int kPatternOffset = kOrderOffset + 51;
constexpr int kPatternBytes = 64 * 9 * 2;
constexpr int kStoredPatterns = (kMusicModuleBytes - kPatternOffset) / kPatternBytes;
constexpr uint8_t kLoopMarker = 0xFF;
static_assert(kPatternOffset + kStoredPatterns * kPatternBytes == kMusicModuleBytes);

void ToChip(uint8_t reg, uint8_t value) {
  pc::Out(pc::kFmAddress, reg);
  pc::Out(pc::kFmData, value);
}

// Hands the module's bytes to the player as the file it expects.
class ModuleBytes : public CFileProvider {
 public:
  explicit ModuleBytes(const uint8_t* bytes) : bytes_(bytes) {}
  binistream* open(std::string) const override {
    return new binisstream(const_cast<uint8_t*>(bytes_), kMusicModuleBytes);
  }
  void close(binistream* f) const override { delete f; }

 private:
  const uint8_t* bytes_;
};

struct {
  FadingOpl chip{&ToChip};
  std::unique_ptr<ChscPlayer> player;
  const uint8_t* module = nullptr;
  pc::TickHandler previous = nullptr;
  bool exclusive = true;
  bool fading = false;
} state = {};

bool Tick() {
  if (state.player == nullptr) return false;
  if (state.fading && state.chip.Attenuation() < FadingOpl::kQuietestLevel)
    state.chip.SetAttenuation(state.chip.Attenuation() + 1);
  state.player->update();
  if (state.exclusive) return true;
  return state.previous == nullptr || state.previous();
}

}  // namespace

void InitMusic() { MusicEnabled = 0; }

bool MusicModulePlayable(const uint8_t* module) {
  const uint8_t* order = module + kOrderOffset;
  // Every position the tune can reach, each looked at once.
  std::array<bool, kPlayedPositions> queued{};
  std::array<int, kPlayedPositions> pending{};
  size_t count = 0;
  auto reach = [&](int position) {
    if (queued[static_cast<size_t>(position)]) return;
    queued[static_cast<size_t>(position)] = true;
    pending[count++] = position;
  };
  reach(0);
  while (count > 0) {
    const int position = pending[--count];
    int at = position;
    uint8_t entry = order[position];
    if ((entry & 0x80) != 0) {
      at = entry == kLoopMarker ? 0 : entry & 0x7F;
      // Quirk: AdPlug's loader turns a jump to a position at or past the number
      // of stored patterns into the loop marker.
      if (entry != kLoopMarker && at >= kStoredPatterns) return false;
      entry = order[at];
      // The player takes the entry it lands on as a pattern without a second
      // look: a marker there would index far past its patterns.
      if ((entry & 0x80) != 0) return false;
    }
    if (entry >= kStoredPatterns) return false;
    const uint8_t* pattern = module + kPatternOffset + entry * kPatternBytes;
    for (int cell = 0; cell < kPatternBytes; cell += 2) {
      const uint8_t note = pattern[cell], effect = pattern[cell + 1];
      if ((note & 0x80) != 0) {
        if (effect >= 128) return false;
      } else if ((effect & 0xF0) == 0xD0) {
        // Quirk: a position jump Dx goes on at position x + 1.
        reach(((effect & 0x0F) + 1) % kPlayedPositions);
      }
    }
    reach((at + 1) % kPlayedPositions);
  }
  return true;
}

void StartMusic(const uint8_t* module, uint8_t ExclusiveTick) {
  if (MusicEnabled == 0 || module == nullptr || !MusicModulePlayable(module)) return;
  pc::DisableInterrupts();
  state.player = std::make_unique<ChscPlayer>(&state.chip);
  state.fading = false;
  state.chip.SetAttenuation(0);
  // Loading rewinds the player, which clears the chip and sets up the voices.
  if (!state.player->load("intro.hsc", ModuleBytes(module))) {
    state.player.reset();
    pc::EnableInterrupts();
    return;
  }
  state.module = module;
  state.exclusive = ExclusiveTick == 1;
  const pc::TickHandler replaced = pc::SetTickHandler(&Tick);
  if (replaced != &Tick) state.previous = replaced;
  pc::EnableInterrupts();
  pc::TraceEvent("music-start");
}

void FadeMusic() {
  pc::DisableInterrupts();
  const bool playing = state.player != nullptr;
  if (playing) state.fading = true;
  pc::EnableInterrupts();
  if (playing) pc::TraceEvent("music-fade");
}

void StopMusic() {
  pc::DisableInterrupts();
  const bool playing = state.player != nullptr;
  if (playing) {
    pc::SetTickHandler(state.previous);
    state.previous = nullptr;
    state.player.reset();
    state.chip.Silence();
    state.fading = false;
    state.module = nullptr;
  }
  pc::EnableInterrupts();
  if (playing) pc::TraceEvent("music-stop");
}

int MusicPosition() {
  pc::DisableInterrupts();
  int position = -1;
  if (state.player != nullptr) {
    position = static_cast<int>(state.player->getorder());
    const uint8_t entry = state.module[kOrderOffset + position];
    if ((entry & 0x80) != 0) position = entry == kLoopMarker ? 0 : entry & 0x7F;
  }
  pc::EnableInterrupts();
  return position;
}

const FadingOpl& MusicChip() { return state.chip; }
