// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The virtual PC: what each mode set leaves, the BIOS tick count and its
// midnight wrap, the timer-tick chain, and the DOS file services.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/host.h"
#include "services/console.h"
#include "test_host.h"

namespace {

// The virtual PC is driven through its own calls, and the results are read from its screen, tick
// count and files, or from the trace the test host keeps. Time moves only as the host's clock is
// set or waited on, so tick counts can be checked exactly.
class PlatformTest : public MachineTest {};

std::string ReadFileText(const char* path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(PlatformTest, ModeSetsLeaveWhatTheMagazineReliesOn) {
  // A dirty pixel, so that the all-zero check below proves the mode set cleared the frame.
  pc::FrameBuffer()[100] = 9;
  SetVideoMode(0x13);
  const pc::Screen graphics = pc::CurrentScreen();
  EXPECT_EQ(graphics.mode, pc::VideoMode::kGraphics);
  for (int i = 0; i < pc::kFrameBytes; ++i) ASSERT_EQ(pc::FrameBuffer()[i], 0);
  EXPECT_EQ((*graphics.dac)[0] | (*graphics.dac)[1] | (*graphics.dac)[2], 0);
  EXPECT_EQ((*graphics.dac)[15 * 3], 63);  // white among the first sixteen

  SetVideoMode(3);
  const pc::Screen text = pc::CurrentScreen();
  EXPECT_EQ(text.mode, pc::VideoMode::kText);
  const auto& dac = *text.dac;
  struct Entry { int index, r, g, b; };
  // In the text palette, the low three bits of an index add 42 to blue, green and red, and the
  // next three add 21 in the same order. Index 20 is 16 + 4: red 42 and green 21.
  for (const Entry& e : {Entry{0, 0, 0, 0}, Entry{1, 0, 0, 42}, Entry{7, 42, 42, 42}, Entry{20, 42, 21, 0},
                         Entry{56, 21, 21, 21}, Entry{60, 63, 21, 21}, Entry{63, 63, 63, 63}}) {
    EXPECT_EQ(dac[static_cast<size_t>(e.index * 3)], e.r) << e.index;
    EXPECT_EQ(dac[static_cast<size_t>(e.index * 3 + 1)], e.g) << e.index;
    EXPECT_EQ(dac[static_cast<size_t>(e.index * 3 + 2)], e.b) << e.index;
  }
  EXPECT_EQ(Char(1, 1), ' ');
  EXPECT_EQ(Attr(80, 25), 0x07);
  EXPECT_EQ(host.trace, (std::vector<std::string>{"mode 13h", "mode 3"}));
}

TEST_F(PlatformTest, TickCountRunsAt18Point2AndWrapsAtMidnight) {
  EXPECT_EQ(pc::BiosTickCount(), 786521u);  // 12:00:00 is 786 521.34 ticks after midnight
  host.WaitUntil(10 * 1000000);
  // Ten seconds are 182.07 ticks; with the .34 already elapsed the count still rises by 182.
  EXPECT_EQ(pc::BiosTickCount(), 786521u + 182u);
  EXPECT_EQ(host.ticks_run, 182u);

  pc::SetStartTimeOfDay(23 * 3600 + 59 * 60 + 58);
  // Clock and tick counter go back to zero together, so the wait below is measured from the new
  // start time, two seconds before midnight.
  host.now_us = 0;
  host.ticks_run = 0;
  const uint32_t before = pc::BiosTickCount();
  EXPECT_GE(before, 1573000u);
  host.WaitUntil(3 * 1000000);
  // One second past midnight is about 18 ticks, while a count that had not wrapped would be above
  // 1573000.
  EXPECT_LT(pc::BiosTickCount(), 40u);  // past midnight: counting from 0 again
}

// Tick handlers are plain function pointers and can't capture anything, so their switch, counters
// and chained handler are globals.
bool g_first_ends_tick = true;
int g_first_calls = 0, g_second_calls = 0;
pc::TickHandler g_previous = nullptr;
bool Second() {
  ++g_second_calls;
  return true;
}
// Returning true without calling g_previous keeps the tick from the handler installed earlier;
// otherwise that handler's answer is passed on.
bool First() {
  ++g_first_calls;
  if (g_first_ends_tick) return true;
  return g_previous != nullptr && g_previous();
}

TEST_F(PlatformTest, TimerTickHandlerRunsEveryTickAndCanChain) {
  pc::SetTickHandler(&Second);
  g_previous = pc::SetTickHandler(&First);
  EXPECT_EQ(g_previous, &Second);
  host.WaitUntil(1000000);
  EXPECT_EQ(g_first_calls, 18);
  EXPECT_EQ(g_second_calls, 0);
  g_first_ends_tick = false;
  host.WaitUntil(2000000);
  // The first 18 ticks never reached Second, so its count trails First's by exactly those.
  EXPECT_EQ(g_second_calls, g_first_calls - 18);
  // Removes the handler at the end, and the returned pointer shows First was still the one
  // installed.
  EXPECT_EQ(pc::SetTickHandler(nullptr), &First);
}

// The DOS calls take names relative to the current folder, so each test runs inside a scratch
// folder of its own, with the process id in its name to keep parallel runs apart.
class DosFilesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    dir = std::filesystem::temp_directory_path() / ("gvh-dos-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    // Step out before deleting, or the process would be left in a folder that no longer exists.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
    MachineTest::TearDown();
  }
  std::filesystem::path dir, old;
};

TEST_F(DosFilesTest, CreateWriteReadDeleteAndTheirTrace) {
  const uint8_t data[5] = {1, 2, 3, 4, 5};
  int h = pc::DosCreate("KVX$SV.1");
  ASSERT_GE(h, 0);
  EXPECT_EQ(pc::DosWrite(h, data, 5), 5);
  pc::DosClose(h);
  struct stat info {};
  ASSERT_EQ(::stat("KVX$SV.1", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  uint8_t back[5] = {};
  h = pc::DosOpen("KVX$SV.1", 2);
  EXPECT_EQ(pc::DosRead(h, back, 5), 5);
  pc::DosClose(h);
  pc::DosDelete("KVX$SV.1");
  // Errors stay pending until read, so one check here covers the whole sequence.
  EXPECT_EQ(pc::FileError(), 0);
  EXPECT_FALSE(std::filesystem::exists("KVX$SV.1"));
  // Successful opens and closes leave no trace line.
  EXPECT_EQ(host.trace, (std::vector<std::string>{"file-create KVX$SV.1", "file-write KVX$SV.1 5",
                                                  "file-read KVX$SV.1 5", "file-delete KVX$SV.1"}));
}

TEST_F(DosFilesTest, AFailureStaysPendingAndLaterCallsDoNothingUntilRead) {
  EXPECT_LT(pc::DosOpen("missing", 2), 0);
  EXPECT_LT(pc::DosCreate("other"), 0);  // skipped: an error is pending
  EXPECT_FALSE(std::filesystem::exists("other"));
  // Reading the error also clears it, so the second read gives 0 and the create further down
  // works.
  EXPECT_EQ(pc::FileError(), 2);
  EXPECT_EQ(pc::FileError(), 0);
  EXPECT_EQ(host.trace, (std::vector<std::string>{"file-fail open missing"}));
  const int h = pc::DosCreate("other");
  EXPECT_GE(h, 0);
  pc::DosClose(h);
}

TEST_F(DosFilesTest, CreateNeverFollowsALinkNorOpensAnythingButARegularFile) {
  std::ofstream("target") << "keep me";
  std::filesystem::create_symlink("target", "KVX$SV.1");
  std::filesystem::create_directory("KVX$SV.2");
  EXPECT_LT(pc::DosCreate("KVX$SV.1"), 0);
  // Each error must be read before the next create; left pending, it would make that call fail
  // without trying its name.
  EXPECT_EQ(pc::FileError(), 5);
  EXPECT_LT(pc::DosCreate("KVX$SV.2"), 0);
  EXPECT_EQ(pc::FileError(), 5);
  EXPECT_LT(pc::DosCreate("../escape"), 0);
  EXPECT_EQ(pc::FileError(), 5);
  EXPECT_EQ(ReadFileText("target"), "keep me");
  EXPECT_TRUE(std::filesystem::is_symlink("KVX$SV.1"));
}

}  // namespace
