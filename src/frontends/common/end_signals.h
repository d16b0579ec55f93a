// The signals that end a run from outside: every one whose default action ends
// the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, ...
// and the real-time ones), the faults a crash raises aside. A front-end catches
// them, leaves through pc::Terminate with its screen, terminal and files put
// back, and ends with 128 + the signal's number, as a shell reports a process
// such a signal ended.
#pragma once
#include <csignal>

// Installs `handler` for every ending signal, without SA_RESTART (a blocked
// wait ends at once) and with `flags` (SA_ONSTACK, ...). A real-time signal
// that something else already handles or ignores is left to it.
void CatchEndingSignals(void (*handler)(int), int flags = 0);

// 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP.
constexpr int EndingStatus(int signal_number) { return 128 + signal_number; }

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
