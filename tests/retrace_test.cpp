#include "services/palette.h"

#include <stdexcept>

#include "test_host.h"

namespace {

// A real clock: every wait for time wakes a little after the moment asked for.
class LateHost : public TestHost {
 public:
  uint64_t late_us = 0;
  void WaitUntil(uint64_t us) override {
    if (us > 10000000) throw std::runtime_error("the retrace wait never ended");
    TestHost::WaitUntil(us + late_us);
  }
};

class RetraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::AttachHost(&host);
    pc::ResetMachine();
  }
  void TearDown() override { pc::AttachHost(nullptr); }
  LateHost host;
};

TEST_F(RetraceTest, EachWaitTakesOneFrameHoweverLateTheClockWakes) {
  // On time, a little late, and later than the whole 64 us retrace.
  for (const uint64_t late_us : {0, 20, 100, 3000}) {
    host.late_us = late_us;
    host.trace.clear();
    const uint64_t start_frame = pc::FrameAt(host.now_us);
    for (int i = 0; i < 5; ++i) WaitRetrace();
    EXPECT_EQ(host.Count("vsync"), 5) << late_us;
    EXPECT_EQ(pc::FrameAt(host.now_us), start_frame + 5) << late_us;
  }
}

}  // namespace
