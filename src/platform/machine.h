// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* The machine's shared state, for the platform's own files only: the video
 * memory and registers, the DAC, the keyboard buffer, the timer hook and the
 * bookkeeping of polls that lets a front-end tell waiting from working.
 */
#pragma once
#include <array>
#include <cstdint>

#include "platform/host.h"

namespace pc::internal {

// The BIOS ring of 16 words keeps one slot free, so that a full ring and an
// empty one differ: it holds 15 keys.
constexpr int kKeyBufferSlots = 16;
constexpr int kKeyBufferKeys = kKeyBufferSlots - 1;

// What the previous poll of the program was; a repeated 3DAh read means it spins.
enum class LastOp : uint8_t { kOther, kRetraceRead };

struct Machine {
  std::array<uint8_t, kTextPageBytes> text{};
  std::array<uint8_t, kFrameBytes> frame{};
  VideoMode mode = VideoMode::kText;
  CursorState cursor{};
  bool blink = true;

  std::array<uint8_t, 768> dac{};
  int dac_write_entry = 0, dac_write_component = 0;
  int dac_read_entry = 0, dac_read_component = 0;
  int palette_bytes = -1;  // data bytes since the write index was set to 0; -1: not counting

  LastOp last_op = LastOp::kOther;
  bool retrace_seen_set = false;   // the last 3DAh read found bit 3 set

  std::array<Key, kKeyBufferSlots> keys{};
  int key_head = 0, key_count = 0;
  bool keyboard_was_empty = false;  // the previous keyboard ask found nothing, no wait since

  TickHandler tick_handler = nullptr;
  uint32_t start_time_of_day_s = 12 * 3600;
  Host* host = nullptr;
};

Machine& M();
uint64_t Now();
void Trace(const std::string& event);
// A line for the person running the program, through the host.
void Note(const std::string& line);
void BreakKeyboardStreak();
// True on the thread that runs the int 1Ch chain, while it runs: the handler's
// port writes are not polls of the program and leave its spin tracking alone
// (the chain may run on an audio thread while the program spins on 3DAh).
bool InTimerInterrupt();

// Power-on palettes of the two video modes.
void LoadTextPalette(std::array<uint8_t, 768>& dac);
void LoadGraphicsPalette(std::array<uint8_t, 768>& dac);

// Files this run created and has not deleted, removed on the way out.
void RemoveLeftoverFiles();
void ResetFiles();
// The heap back to empty and unlimited.
void ResetHeap();

}  // namespace pc::internal
