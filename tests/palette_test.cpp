// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "services/palette.h"

#include "services/console.h"
#include "test_host.h"

namespace {

// The palette tests check results by reading them back through the DAC ports, and use the host's
// trace and clock to see how many writes and retraces a call made. WorkPalette is the source the
// fades compute from, so it has to be filled before a fade starts.
class PaletteTest : public MachineTest {};

// Only the first component is non-zero, and setting the read index to 0 makes the next data read
// return that component.
uint8_t Scaled(int level, int p) {
  WorkPalette.fill(0);
  WorkPalette[0] = static_cast<uint8_t>(p);
  WriteScaledPalette(static_cast<uint8_t>(level));
  pc::Out(pc::kDacReadIndex, 0);
  return pc::In(pc::kDacData);
}

// p is the work palette's value and t the target's: level 0 gives p, level 63 gives t.
uint8_t Blended(int p, int t, int level) {
  WorkPalette.fill(0);
  WorkPalette[0] = static_cast<uint8_t>(p);
  WriteBlendedPalette(static_cast<uint8_t>(t), 0, 0, static_cast<uint8_t>(level));
  pc::Out(pc::kDacReadIndex, 0);
  return pc::In(pc::kDacData);
}

TEST_F(PaletteTest, ScaledAndBlendedWritesAreExactForEveryLevelAndComponent) {
  struct Case { int a, b, c, want; };
  for (const Case& k : {Case{62, 63, 0, 62}, Case{62, 1, 0, 0}, Case{32, 40, 0, 20}}) {
    EXPECT_EQ(Scaled(k.a, k.b), k.want) << k.a << " " << k.b;
  }
  // The division truncates towards zero: for p 10, t 0, level 31 it is -310 / 63 = -4, giving 6,
  // where rounding down would give 5.
  for (const Case& k : {Case{63, 0, 1, 62}, Case{10, 0, 31, 6}, Case{0, 63, 1, 1},
                        Case{0, 10, 31, 4}, Case{50, 20, 32, 35}}) {
    EXPECT_EQ(Blended(k.a, k.b, k.c), k.want) << k.a << " " << k.b << " " << k.c;
  }
  for (int level = 0; level <= 63; ++level) {
    for (int p = 0; p <= 63; ++p) {
      ASSERT_EQ(Scaled(level, p), level * p / 63);
      for (int t : {0, 17, 63}) {
        const int q = (t - p) * level / 63;
        ASSERT_EQ(Blended(p, t, level), p + q);
        // Truncation moves every inexact result towards the work palette's value.
        const double exact = p + (t - p) * level / 63.0;
        ASSERT_LE(std::abs(p + q - p), std::abs(exact - p) + 1e-9);
      }
    }
  }
}

TEST_F(PaletteTest, EveryFadeMakesSixtyFourWritesEachAfterOneRetrace) {
  ReadDac(WorkPalette);
  const Palette original = WorkPalette;
  struct Run { void (*fade)(); uint16_t level_after; };
  // The order matters, as each fade starts where the one before it ended: black, full palette,
  // white, full palette. The last level is 0 because a blend at 0 is the work palette itself.
  const Run runs[] = {{[] { FadeOut(0); }, 0},
                      {[] { FadeIn(0); }, 63},
                      {[] { FadeToColour(63, 63, 63, 0); }, 63},
                      {[] { FadeFromColour(63, 63, 63, 0); }, 0}};
  for (const Run& run : runs) {
    host.trace.clear();
    run.fade();
    EXPECT_EQ(FadeLevel, run.level_after);
    std::vector<std::string> want;
    for (int i = 0; i < 64; ++i) {
      want.push_back("vsync");
      want.push_back("palette");
    }
    EXPECT_EQ(host.trace, want);
  }
  Palette now;
  ReadDac(now);
  EXPECT_EQ(now, original);  // out, in, to white and back leave the DAC as it was
  FadeToColour(63, 63, 63, 0);
  ReadDac(now);
  for (uint8_t c : now) ASSERT_EQ(c, 63);
}

TEST_F(PaletteTest, FadeWithAPauseTracesItAfterEachWrite) {
  ReadDac(WorkPalette);
  FadeOut(1);
  EXPECT_EQ(host.Count("pause 1"), 64);
  EXPECT_EQ(host.Count("palette"), 64);
  // Entries 0 and 1 are the first step's vsync and palette write.
  EXPECT_EQ(host.trace[2], "pause 1");
}

TEST_F(PaletteTest, WaitRetraceDuringARetraceReturnsAtItsEnd) {
  host.now_us = pc::RetraceStartUs(10) + 10;  // inside frame 10's retrace
  WaitRetrace();
  EXPECT_EQ(host.now_us, pc::RetraceEndUs(10));
  // The end itself already counts as outside the retrace, so this call waits for frame 11's.
  WaitRetrace();  // from just after it: the next retrace's end
  EXPECT_EQ(host.now_us, pc::RetraceEndUs(11));
  host.now_us = pc::RetraceEndUs(11) + 3000;  // mid-frame
  WaitRetrace();
  EXPECT_EQ(host.now_us, pc::RetraceEndUs(12));
  EXPECT_EQ(host.Count("vsync"), 3);
}

TEST_F(PaletteTest, SetDacEntryAndReadDacUseThePortProtocol) {
  SetDacEntry(3, 31, 63, 31);
  Palette dac;
  ReadDac(dac);
  // Each entry takes three bytes, so entry 3 starts at byte 9.
  EXPECT_EQ(dac[9], 31);
  EXPECT_EQ(dac[10], 63);
  EXPECT_EQ(dac[11], 31);
  EXPECT_EQ(host.Count("palette"), 0);  // one entry is not a whole palette
}

}  // namespace
