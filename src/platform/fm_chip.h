/* The FM chip: an OPL2 behind ports 388h (register select) and 389h (data),
 * emulated by AdPlug's Nuked OPL3 core at 49 716 Hz.
 */
#pragma once
#include <cstdint>

namespace pc {

constexpr int kFmSampleRate = 49716;

void ResetFm();
void FmWritePort(uint16_t port, uint8_t value);
uint8_t FmStatus();
// Renders `frames` stereo frames (two 16-bit samples each) of what the chip plays now.
void RenderFm(int16_t* stereo, int frames);

}  // namespace pc
