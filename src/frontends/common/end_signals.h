// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The signals that end a run from outside: every one whose default action ends
// the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, ...
// and the real-time ones), the faults a crash raises aside. A front-end catches
// them and leaves through pc::TerminateBySignal (status 128 + the signal's
// number) with its screen, terminal and files put back.
#pragma once
#include <csignal>
#include <cstdint>

// What becomes of an ending signal that the program's starter set to be
// ignored (nohup, a script's background job). A run on the virtual clock
// keeps to that, as batch tools do; a window or a terminal of the program's
// own ends on any ending signal, the way it ends on the ones it was not told
// to ignore (kill from a script's background job included).
enum class IgnoredSignals : uint8_t { kCatch, kLeaveIgnored };

// Installs `handler` for every ending signal, without SA_RESTART (a blocked
// wait ends at once) and with `flags` (SA_ONSTACK, ...). A real-time signal
// that something else already handles or ignores is left to it.
void CatchEndingSignals(void (*handler)(int), int flags = 0, IgnoredSignals ignored = IgnoredSignals::kCatch);

// While one lives, the calling thread holds the ending signals back: they
// take effect when it ends, after work that must not stop half-way (files
// written under temporary names).
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

// While one lives, the calling thread blocks every signal that comes from
// outside, and the threads it starts meanwhile inherit that: such signals go
// to the main thread, whose handlers and flags expect them there. The faults a
// thread raises itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, ...) stay.
class OutsideSignalsBlocked {
 public:
  OutsideSignalsBlocked();
  ~OutsideSignalsBlocked();
  OutsideSignalsBlocked(const OutsideSignalsBlocked&) = delete;
  OutsideSignalsBlocked& operator=(const OutsideSignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};
