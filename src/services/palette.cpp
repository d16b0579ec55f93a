// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* DAC ports: 3C8h write index, 3C7h read index, 3C9h data (red, green, blue per
 * entry, auto-incrementing); 3DAh bit 3 set during the vertical retrace.
 */
#include "services/palette.h"

#include "services/console.h"

Palette WorkPalette = {};
uint16_t FadeLevel = 0;

namespace {

enum class Write : uint8_t { kScaled, kBlended };

// The shape every fade shares: for each level, a retrace, a full write, the pause.
void Fade(Write kind, bool rising, uint8_t red, uint8_t green, uint8_t blue, uint16_t delay_ms) {
  for (int step = 0; step < 64; ++step) {
    FadeLevel = static_cast<uint16_t>(rising ? step : 63 - step);
    WaitRetrace();
    const auto level = static_cast<uint8_t>(FadeLevel);
    if (kind == Write::kScaled) {
      WriteScaledPalette(level);
    } else {
      WriteBlendedPalette(red, green, blue, level);
    }
    PauseMs(delay_ms);
  }
}

}  // namespace

void WaitRetrace() {
  while ((pc::In(pc::kInputStatus) & pc::kRetraceBit) == 0) {
  }
  while ((pc::In(pc::kInputStatus) & pc::kRetraceBit) != 0) {
  }
}

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  pc::Out(pc::kDacWriteIndex, index);
  pc::Out(pc::kDacData, red);
  pc::Out(pc::kDacData, green);
  pc::Out(pc::kDacData, blue);
}

void ReadDac(Palette& destination) {
  pc::Out(pc::kDacReadIndex, 0);
  for (uint8_t& component : destination) component = pc::In(pc::kDacData);
}

void WriteScaledPalette(uint8_t level) {
  pc::Out(pc::kDacWriteIndex, 0);
  for (uint8_t p : WorkPalette) pc::Out(pc::kDacData, static_cast<uint8_t>(level * p / 63));
}

void WriteBlendedPalette(uint8_t red, uint8_t green, uint8_t blue, uint8_t level) {
  const int target[3] = {red, green, blue};
  pc::Out(pc::kDacWriteIndex, 0);
  for (size_t i = 0; i < WorkPalette.size(); ++i) {
    const int p = WorkPalette[i];
    const int q = (target[i % 3] - p) * level / 63;  // C++ division truncates towards zero
    pc::Out(pc::kDacData, static_cast<uint8_t>(p + q));
  }
}

void FadeOut(uint16_t delay_ms) { Fade(Write::kScaled, false, 0, 0, 0, delay_ms); }
void FadeIn(uint16_t delay_ms) { Fade(Write::kScaled, true, 0, 0, 0, delay_ms); }

void FadeToColour(uint8_t red, uint8_t green, uint8_t blue, uint16_t delay_ms) {
  Fade(Write::kBlended, true, red, green, blue, delay_ms);
}

void FadeFromColour(uint8_t red, uint8_t green, uint8_t blue, uint16_t delay_ms) {
  Fade(Write::kBlended, false, red, green, blue, delay_ms);
}
