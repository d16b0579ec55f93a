// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* I/O ports.
 *   3C7h  DAC read index: the entry the next reads of 3C9h return
 *   3C8h  DAC write index: the entry the next writes to 3C9h set
 *   3C9h  DAC data: red, green, blue (0..63) per entry, then on to the next
 *   3DAh  input status: bit 3 set during the vertical retrace, 70.086 frames a
 *         second; frame n's retrace starts at n / 70.086 s and lasts 64 us
 *   388h  FM register select, 389h FM data
 */
#include <string>

#include "platform/fm_chip.h"
#include "platform/machine.h"

namespace pc {
namespace {

using internal::M;

constexpr uint64_t kRetraceUs = 64;

bool InRetraceAt(uint64_t us) {
  const uint64_t n = FrameAt(us);
  return n >= 1 && us < RetraceEndUs(n);
}

// The next moment the retrace bit changes after `us`.
uint64_t NextRetraceEdge(uint64_t us) {
  const uint64_t n = FrameAt(us);
  if (n >= 1 && us < RetraceEndUs(n)) return RetraceEndUs(n);
  return RetraceStartUs(n + 1);
}

uint8_t ReadInputStatus() {
  internal::Machine& m = M();
  internal::BreakKeyboardStreak();
  if (m.host != nullptr) m.host->Poll();
  bool set = InRetraceAt(internal::Now());
  if (m.last_op == internal::LastOp::kRetraceRead && m.host != nullptr && set == m.retrace_seen_set) {
    // A second read in a row that would find the bit unchanged: the program
    // spins on it, so let time pass until it changes. A late wake-up still
    // reports the retrace it waited for; the next read then sees the bit as it
    // is now (a real clock seldom wakes inside the 64 us pulse).
    const uint64_t edge = NextRetraceEdge(internal::Now());
    while (internal::Now() < edge) m.host->WaitUntil(edge);
    set = !set;
  }
  m.last_op = internal::LastOp::kRetraceRead;
  if (m.retrace_seen_set && !set) internal::Trace("vsync");
  m.retrace_seen_set = set;
  return set ? kRetraceBit : 0;
}

uint8_t ReadDacData() {
  internal::Machine& m = M();
  const uint8_t value = m.dac[static_cast<size_t>(m.dac_read_entry * 3 + m.dac_read_component)];
  if (++m.dac_read_component == 3) {
    m.dac_read_component = 0;
    m.dac_read_entry = (m.dac_read_entry + 1) & 0xFF;
  }
  return value;
}

void WriteDacData(uint8_t value) {
  internal::Machine& m = M();
  m.dac[static_cast<size_t>(m.dac_write_entry * 3 + m.dac_write_component)] = value & 0x3F;
  if (++m.dac_write_component == 3) {
    m.dac_write_component = 0;
    m.dac_write_entry = (m.dac_write_entry + 1) & 0xFF;
  }
  if (m.palette_bytes >= 0 && ++m.palette_bytes == 768) {
    internal::Trace("palette");
    m.palette_bytes = -1;
  }
}

}  // namespace

uint64_t FrameAt(uint64_t us) { return us * kRetraceMilliHz / 1000000000; }
uint64_t RetraceStartUs(uint64_t n) { return (n * 1000000000 + kRetraceMilliHz - 1) / kRetraceMilliHz; }
uint64_t RetraceEndUs(uint64_t n) { return RetraceStartUs(n) + kRetraceUs; }

uint8_t In(uint16_t port) {
  if (port == kInputStatus) return ReadInputStatus();
  if (!internal::InTimerInterrupt()) M().last_op = internal::LastOp::kOther;
  switch (port) {
    case kDacData:
      return ReadDacData();
    case kFmAddress:
      return FmStatus();
    default:
      return 0xFF;  // nothing answers there
  }
}

void Out(uint16_t port, uint8_t value) {
  internal::Machine& m = M();
  if (!internal::InTimerInterrupt()) m.last_op = internal::LastOp::kOther;
  switch (port) {
    case kDacReadIndex:
      m.dac_read_entry = value;
      m.dac_read_component = 0;
      break;
    case kDacWriteIndex:
      m.dac_write_entry = value;
      m.dac_write_component = 0;
      m.palette_bytes = value == 0 ? 0 : -1;
      break;
    case kDacData:
      WriteDacData(value);
      break;
    case kFmAddress:
    case kFmData:
      FmWritePort(port, value);
      break;
    default:
      break;
  }
}

}  // namespace pc
