// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* The one interface between the virtual PC and a front-end (window, terminal,
 * headless). The front-end owns time and input; the machine tells it when the
 * program polls, waits, traces and ends. Nothing here carries an SDL or
 * terminal type, and the magazine never includes this header.
 */
#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/pc.h"

namespace pc {

class Host {
 public:
  virtual ~Host() = default;
  // Microseconds since the run began. A virtual clock moves only in WaitUntil.
  virtual uint64_t NowUs() = 0;
  // The program can only wait for time to pass: return at `us` at the latest
  // (earlier when input arrives). A virtual clock jumps there, running the
  // timer ticks on the way.
  virtual void WaitUntil(uint64_t us) = 0;
  // The program asked the keyboard twice in a row and found it empty, with no
  // retrace wait or pause between: it waits for a key. `next_tick_us` is when
  // the tick count next changes (the runners move then).
  virtual void WaitForKey(uint64_t next_tick_us) = 0;
  // Every poll of the program: a chance to pump input and present a frame.
  virtual void Poll() {}
  virtual void Trace(uint64_t /*us*/, const std::string& /*event*/) {}
  // The program ends with `status`: the front-end's last outputs (the final
  // snapshot), before the trace's exit line. An output that fails is reported
  // with NoteOutputFailure and changes the status.
  virtual void Ending(int /*status*/) {}
  // Last call before the process ends: restoring the terminal, closing the trace.
  virtual void Exiting(int /*status*/) {}
  // A line for the person running the program (what the virtual PC left alone
  // and why); by default on standard error at once.
  virtual void Note(const std::string& line);
};

// The host that the machine serves; set once before the magazine starts.
void AttachHost(Host* host);

// Resets the whole machine to its power-on state: mode 3, empty text page,
// cursor at the top left, the standard text palette, an empty keyboard.
void ResetMachine();

// Where the day stood when the run began, for the BIOS tick count and the DOS time.
void SetStartTimeOfDay(uint32_t seconds_since_midnight);

// How many bytes the program's heap may hand out at once; unlimited after
// ResetMachine. Lowered by tests to make the heap run out.
void SetHeapLimit(uint32_t bytes);

// --- The way out ------------------------------------------------------------
// The status of a run whose output (trace, audio, snapshot) could not be
// written, whatever the magazine's own status was.
constexpr int kOutputFailedStatus = 4;
// An output could not be written (the front-end has said which and why); from
// any thread. The run ends with kOutputFailedStatus.
void NoteOutputFailure();
bool OutputFailed();
// A signal ends the run: the way out (Terminate) with status 128 + its number,
// as a shell reports a process that a signal ended.
[[noreturn]] void TerminateBySignal(int signal_number);

// --- Front-end side of the keyboard and timer interrupts -----------------------
// Puts a key into the BIOS buffer; false (and a trace line) when it is full.
bool PushKey(Key key);
// Runs the int 1Ch chain once, as the timer interrupt does after each tick.
// A front-end that ticks and renders the FM chip on its own thread holds
// InterruptMutex() meanwhile.
void RunTimerTick();
std::recursive_mutex& InterruptMutex();
// Microsecond at which timer tick `n` (counted from the start of the run) falls.
uint64_t TickTimeUs(uint64_t n);
uint64_t TicksSinceStart(uint64_t us);

// --- What a front-end shows ------------------------------------------------------
enum class VideoMode : uint8_t { kText = 0x03, kGraphics = 0x13 };

struct CursorState {
  int column = 0;  // 0-based
  int row = 0;
  uint8_t start_line = 6;  // shape, in the BIOS's 8-line terms
  uint8_t end_line = 7;
  bool Visible() const { return start_line <= end_line && start_line < 8; }
};

struct Screen {
  VideoMode mode;
  const uint8_t* text;     // 4000 bytes
  const uint8_t* pixels;   // 64000 bytes
  const std::array<uint8_t, 768>* dac;
  CursorState cursor;
  bool blink;              // attribute bit 7 blinks (true) or brightens the background
};
Screen CurrentScreen();

// The PC's clocks. The timer chip counts at 1 193 182 Hz and the BIOS ticks
// every 65 536 counts (about 18.2 Hz); the VGA's vertical retrace comes 70.086
// times a second (in millihertz, so that the arithmetic stays whole).
constexpr uint64_t kPitHz = 1193182;
constexpr uint64_t kPitCountsPerTick = 65536;
constexpr uint64_t kRetraceMilliHz = 70086;
constexpr uint64_t kRetracePeriodUs = 1000000000 / kRetraceMilliHz;  // 14 268

// The frame number (retrace count since the start) at time `us`, and when
// frame `n`'s retrace starts and ends.
uint64_t FrameAt(uint64_t us);
uint64_t RetraceStartUs(uint64_t n);
uint64_t RetraceEndUs(uint64_t n);

}  // namespace pc
