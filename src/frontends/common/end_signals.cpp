// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/end_signals.h"

#include <pthread.h>

namespace {

// Standard signals whose default action is to end the process, with or without a core.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
    SIGPIPE,   SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// What a thread raises by its own doing: blocking them would hang or kill it.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

bool Ignored(int signal_number) {
  struct sigaction current {};
  return ::sigaction(signal_number, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_IGN;
}

// The real-time signals that nothing else has taken over (their default ends the process).
bool RealTimeFree(int signal_number) {
  struct sigaction current {};
  return ::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
         (current.sa_flags & SA_SIGINFO) == 0;
}

}  // namespace

void CatchEndingSignals(void (*handler)(int), int flags, IgnoredSignals ignored) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  for (const int s : kEndingSignals) {
    if (ignored == IgnoredSignals::kLeaveIgnored && Ignored(s)) continue;
    ::sigaction(s, &action, nullptr);
  }
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) {
    if (RealTimeFree(s)) ::sigaction(s, &action, nullptr);
  }
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int s : kEndingSignals) sigaddset(&ending, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&ending, s);
  ::pthread_sigmask(SIG_BLOCK, &ending, &saved_);
}

EndingSignalsHeld::~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

OutsideSignalsBlocked::OutsideSignalsBlocked() {
  sigset_t outside;
  sigfillset(&outside);
  for (const int s : kFaultSignals) sigdelset(&outside, s);
  ::pthread_sigmask(SIG_BLOCK, &outside, &saved_);
}

OutsideSignalsBlocked::~OutsideSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
