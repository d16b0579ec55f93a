// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The one place that catches and holds the signals that end a run.
#include "frontends/common/end_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <atomic>
#include <vector>

namespace {

std::atomic<int> last_signal{0};
std::atomic<int> signals_seen{0};
void Note(int signal_number) {
  last_signal.store(signal_number);
  signals_seen.fetch_add(1);
}

// Every signal's disposition as the test found it, put back afterwards: the
// tests run in the test runner's own process.
class EndSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int s = 1; s < NSIG; ++s) ::sigaction(s, nullptr, &saved_[static_cast<size_t>(s)]);
    last_signal = 0;
    signals_seen = 0;
  }
  void TearDown() override {
    for (int s = 1; s < NSIG; ++s) {
      if (s != SIGKILL && s != SIGSTOP) ::sigaction(s, &saved_[static_cast<size_t>(s)], nullptr);
    }
  }
  static void Ignore(int s) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(s, &ignore, nullptr);
  }
  static bool Handled(int s) {
    struct sigaction now {};
    ::sigaction(s, nullptr, &now);
    return now.sa_handler == Note;
  }
  static bool IsIgnored(int s) {
    struct sigaction now {};
    ::sigaction(s, nullptr, &now);
    return now.sa_handler == SIG_IGN;
  }

 private:
  std::array<struct sigaction, NSIG> saved_{};
};

TEST_F(EndSignalsTest, IgnoredSignalsAreCaughtOrLeftAsAsked) {
  struct Case {
    IgnoredSignals ignored;
    bool hup_caught;
  };
  for (const Case c : {Case{IgnoredSignals::kCatch, true}, Case{IgnoredSignals::kLeaveIgnored, false}}) {
    Ignore(SIGHUP);
    CatchEndingSignals(Note, 0, c.ignored);
    EXPECT_EQ(Handled(SIGHUP), c.hup_caught);
    EXPECT_EQ(IsIgnored(SIGHUP), !c.hup_caught);
    for (const int s : {SIGINT, SIGTERM, SIGQUIT, SIGUSR1, SIGPIPE, SIGALRM, SIGRTMIN}) EXPECT_TRUE(Handled(s)) << s;
    // Not an ending signal: left alone.
    EXPECT_FALSE(Handled(SIGCHLD));
  }
}

TEST_F(EndSignalsTest, HeldSignalsArriveWhenTheHoldEnds) {
  CatchEndingSignals(Note);
  {
    const EndingSignalsHeld held;
    ::raise(SIGTERM);
    ::raise(SIGUSR1);
    EXPECT_EQ(signals_seen.load(), 0);  // pending while the work goes on
    sigset_t pending;
    sigpending(&pending);
    EXPECT_TRUE(sigismember(&pending, SIGTERM));
    EXPECT_TRUE(sigismember(&pending, SIGUSR1));
  }
  EXPECT_EQ(signals_seen.load(), 2);
  // The mask is as it was before the hold.
  sigset_t mask;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  EXPECT_FALSE(sigismember(&mask, SIGTERM));
  EXPECT_FALSE(sigismember(&mask, SIGUSR1));
}

}  // namespace
