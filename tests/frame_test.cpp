// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The shaded frame and its growth from the centre, step by step.
#include "menus/frame.h"

#include "services/console.h"
#include "test_host.h"

namespace {

struct Rect {
  int x1, y1, x2, y2;
  bool operator==(const Rect&) const = default;
};

// Records the frame on screen at every retrace: the outline the test finds there.
class FrameHost : public TestHost {
 public:
  std::vector<Rect> frames;
  void WaitUntil(uint64_t us) override {
    frames.push_back(Find());
    TestHost::WaitUntil(us);
  }
  // The outermost corners drawn: top-left 218 and bottom-right 217.
  static Rect Find() {
    Rect r{99, 99, 0, 0};
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const uint8_t c = pc::TextPage()[((row - 1) * 80 + column - 1) * 2];
        if (c == 218 && column <= r.x1 && row <= r.y1) r.x1 = column, r.y1 = row;
        if (c == 217 && column >= r.x2 && row >= r.y2) r.x2 = column, r.y2 = row;
      }
    }
    return r;
  }
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::AttachHost(&host);
    pc::ResetMachine();
    InitConsole();
    InitWindows();
    SetBackground(0);
  }
  void TearDown() override { pc::AttachHost(nullptr); }
  static uint8_t Char(int c, int r) { return pc::TextPage()[((r - 1) * 80 + c - 1) * 2]; }
  static uint8_t Attr(int c, int r) { return pc::TextPage()[((r - 1) * 80 + c - 1) * 2 + 1]; }
  FrameHost host;
};

// The growth WaitRetrace sees, one frame per retrace: it spins once on a set
// bit and once on a clear one, so each step shows up twice.
std::vector<Rect> Steps(const std::vector<Rect>& seen) {
  std::vector<Rect> out;
  for (size_t i = 0; i < seen.size(); i += 2) out.push_back(seen[i]);
  return out;
}

TEST_F(FrameTest, MainMenuFrameGrowsInFourteenStepsAroundItsCentre) {
  ExplodeFrame(1, 13, 30, 21);
  std::vector<Rect> want = {{14, 16, 16, 18}, {13, 15, 17, 19}, {12, 14, 18, 20}, {11, 13, 19, 21}};
  for (int i = 5; i <= 14; ++i) want.push_back({15 - i, 13, 15 + i, 21});
  EXPECT_EQ(Steps(host.frames), want);
  EXPECT_EQ(FrameHost::Find(), (Rect{1, 13, 30, 21}));
  EXPECT_EQ(TextAttribute, 0x0F);  // corner colour on the background it found
}

TEST_F(FrameTest, StoryFrameGrowsAroundItsCentreAndStopsAtColumn80) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) pc::TextPage()[((row - 1) * 80 + column - 1) * 2] = 'x';
  }
  ExplodeFrame(51, 13, 80, 21);
  const std::vector<Rect> steps = Steps(host.frames);
  ASSERT_EQ(steps.size(), 14u);
  EXPECT_EQ(steps[0], (Rect{64, 16, 66, 18}));
  EXPECT_EQ(steps[3], (Rect{61, 13, 69, 21}));
  EXPECT_EQ(steps[13], (Rect{51, 13, 79, 21}));
  EXPECT_EQ(FrameHost::Find(), (Rect{51, 13, 80, 21}));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool inside = row >= 13 && row <= 21 && column >= 51;
      if (!inside) {
        ASSERT_EQ(Char(column, row), 'x') << column << "," << row;
      }
    }
  }
}

TEST_F(FrameTest, ThreeByThreeAndThirtyWideFramesHaveTheirShading) {
  DrawFrame(10, 2, 12, 4);
  const uint8_t chars[3][3] = {{218, 196, 191}, {179, 32, 179}, {192, 196, 217}};
  const uint8_t colours[3][3] = {{15, 7, 15}, {7, 7, 7}, {15, 7, 15}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(Char(10 + c, 2 + r), chars[r][c]) << r << c;
      EXPECT_EQ(Attr(10 + c, 2 + r), colours[r][c]) << r << c;
    }
  }
  DrawFrame(1, 13, 30, 21);
  EXPECT_EQ(Attr(1, 13), 15);
  EXPECT_EQ(Attr(2, 13), 7);
  for (int c = 3; c <= 28; ++c) EXPECT_EQ(Attr(c, 13), 8) << c;
  EXPECT_EQ(Attr(29, 13), 7);
  EXPECT_EQ(Attr(30, 13), 15);
  EXPECT_EQ(Attr(1, 14), 7);   // beside the corner
  EXPECT_EQ(Attr(1, 15), 8);   // the rest of the edge
  EXPECT_EQ(Attr(15, 14), 7);  // interior of the near-corner row
  EXPECT_EQ(Attr(15, 17), 8);
}

}  // namespace
