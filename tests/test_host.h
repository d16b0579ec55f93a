// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// A virtual clock for module tests: time moves only when the program waits,
// timer ticks run on the way, and every trace line is kept.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host.h"

class TestHost : public pc::Host {
 public:
  uint64_t now_us = 0;
  uint64_t ticks_run = 0;
  int key_waits = 0;
  int key_wait_limit = 100000;
  std::vector<std::string> trace;  // "event" lines, without the time
  std::vector<uint64_t> trace_us;

  uint64_t NowUs() override { return now_us; }
  void WaitUntil(uint64_t us) override {
    while (now_us < us) {
      const uint64_t tick = pc::TickTimeUs(ticks_run + 1);
      now_us = std::min(us, tick);
      if (now_us >= tick) {
        ++ticks_run;
        pc::RunTimerTick();
      }
    }
  }
  // With nothing to type, a waiting program would wait for ever: let time pass
  // to the next tick, and stop a test that keeps waiting.
  void WaitForKey(uint64_t next_tick_us) override {
    if (++key_waits > key_wait_limit) {
      ADD_FAILURE() << "the program kept waiting for a key";
      throw std::runtime_error("waiting for a key");
    }
    WaitUntil(next_tick_us);
  }
  void Trace(uint64_t us, const std::string& event) override {
    trace.push_back(event);
    trace_us.push_back(us);
  }
  std::vector<std::string> notes;  // lines for the person running the program
  void Note(const std::string& line) override { notes.push_back(line); }
  int Count(const std::string& event) const {
    int n = 0;
    for (const std::string& e : trace) n += e == event;
    return n;
  }
};

// Starts every test on a fresh machine with its own clock.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::AttachHost(&host);
    pc::SetStartTimeOfDay(12 * 3600);
    pc::ResetMachine();
  }
  void TearDown() override { pc::AttachHost(nullptr); }

  // The text page cell at a 1-based position.
  static uint8_t Char(int column, int row) { return pc::TextPage()[((row - 1) * 80 + column - 1) * 2]; }
  static uint8_t Attr(int column, int row) { return pc::TextPage()[((row - 1) * 80 + column - 1) * 2 + 1]; }
  static void Type(std::initializer_list<pc::Key> keys) {
    for (pc::Key k : keys) pc::PushKey(k);
  }

  TestHost host;
};
