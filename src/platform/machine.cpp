// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* Machine core: the attached host, time, the BIOS tick count (1 193 182 / 65 536
 * Hz since midnight, back to 0 after 1 573 040 ticks), the int 1Ch chain, DOS
 * time and the way out.
 */
#include "platform/machine.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/fm_chip.h"

namespace pc {
namespace {
std::atomic<bool> output_failed{false};  // set from any thread
}  // namespace

namespace internal {

namespace {
Machine machine;

constexpr uint64_t kTicksPerDay = 1573040;

uint64_t StartOfDayUs() { return uint64_t{machine.start_time_of_day_s} * 1000000; }

// Absolute ticks since the midnight before the run began.
uint64_t TicksAtDayUs(uint64_t day_us) { return day_us * kPitHz / (kPitCountsPerTick * 1000000); }

thread_local bool in_timer_interrupt = false;
}  // namespace

Machine& M() { return machine; }

uint64_t Now() { return machine.host != nullptr ? machine.host->NowUs() : 0; }

void Note(const std::string& line) {
  if (machine.host != nullptr) machine.host->Note(line);
}

void Trace(const std::string& event) {
  if (machine.host != nullptr) machine.host->Trace(Now(), event);
}

void BreakKeyboardStreak() { machine.keyboard_was_empty = false; }

bool InTimerInterrupt() { return in_timer_interrupt; }

}  // namespace internal

void Host::Note(const std::string& line) { std::fprintf(stderr, "glimmervoxhaven: %s\n", line.c_str()); }

using internal::M;

void AttachHost(Host* host) { M().host = host; }

void SetStartTimeOfDay(uint32_t seconds_since_midnight) {
  M().start_time_of_day_s = seconds_since_midnight % 86400;
}

void ResetMachine() {
  internal::Machine& m = M();
  Host* host = m.host;
  const uint32_t start = m.start_time_of_day_s;
  m = internal::Machine{};
  m.host = host;
  m.start_time_of_day_s = start;
  for (int i = 0; i < kTextPageBytes; i += 2) {
    m.text[static_cast<size_t>(i)] = ' ';
    m.text[static_cast<size_t>(i) + 1] = 0x07;
  }
  internal::LoadTextPalette(m.dac);
  internal::ResetFiles();
  internal::ResetHeap();
  ResetFm();
}

uint64_t TicksSinceStart(uint64_t us) {
  const uint64_t day0 = internal::StartOfDayUs();
  return internal::TicksAtDayUs(day0 + us) - internal::TicksAtDayUs(day0);
}

uint64_t TickTimeUs(uint64_t n) {
  // The first microsecond of the day at which the absolute tick count reaches tick0 + n.
  const uint64_t day0 = internal::StartOfDayUs();
  const uint64_t target = internal::TicksAtDayUs(day0) + n;
  const uint64_t scale = kPitCountsPerTick * 1000000;
  const uint64_t day_us = (target * scale + kPitHz - 1) / kPitHz;
  return day_us > day0 ? day_us - day0 : 0;
}

uint32_t BiosTickCount() {
  if (M().host != nullptr) M().host->Poll();
  const uint64_t ticks = internal::TicksAtDayUs(internal::StartOfDayUs() + internal::Now());
  return static_cast<uint32_t>(ticks % internal::kTicksPerDay);
}

TickHandler SetTickHandler(TickHandler handler) {
  const TickHandler previous = M().tick_handler;
  M().tick_handler = handler;
  return previous;
}

void RunTimerTick() {
  // The BIOS's own handler at the end of the chain does nothing here: the tick
  // count is read from the clock.
  if (M().tick_handler == nullptr) return;
  internal::in_timer_interrupt = true;
  M().tick_handler();
  internal::in_timer_interrupt = false;
}

void DelayMs(uint32_t ms) {
  if (ms == 0) return;  // nothing to wait for, and nothing to trace
  internal::Machine& m = M();
  m.last_op = internal::LastOp::kOther;
  internal::BreakKeyboardStreak();
  internal::Trace("pause " + std::to_string(ms));
  if (m.host == nullptr) return;
  const uint64_t until = internal::Now() + uint64_t{ms} * 1000;
  while (internal::Now() < until) m.host->WaitUntil(until);
}

uint32_t TimeOfDaySeconds() {
  return static_cast<uint32_t>((internal::StartOfDayUs() + internal::Now()) / 1000000 % 86400);
}

std::recursive_mutex& InterruptMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

void DisableInterrupts() { InterruptMutex().lock(); }
void EnableInterrupts() { InterruptMutex().unlock(); }

void TraceEvent(const char* event) { internal::Trace(event); }

void NoteOutputFailure() { output_failed.store(true); }
bool OutputFailed() { return output_failed.load(); }

void Terminate(int status) {
  // The files go first, so that the trace shows them go before its last line;
  // the front-end's last outputs come before that line, which carries the
  // status of the whole run.
  internal::RemoveLeftoverFiles();
  Host* host = M().host;
  if (host != nullptr) host->Ending(status);
  if (OutputFailed()) status = kOutputFailedStatus;
  internal::Trace("exit " + std::to_string(status));
  if (host != nullptr) host->Exiting(status);
  std::exit(OutputFailed() ? kOutputFailedStatus : status);
}

void TerminateBySignal(int signal_number) { Terminate(128 + signal_number); }

}  // namespace pc
