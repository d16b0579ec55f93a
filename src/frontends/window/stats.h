// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The window's bench figures (bench/window_bench.sh), written at the end of a
// run when GVH_WINDOW_STATS names a file: when the first frame came, the
// longest time without a frame in the first second after it, the frames
// presented and their rate from the first second on, the late ones, the
// timer ticks run, and the process's peak memory and CPU time.
#pragma once
#include <cstdint>
#include <string>

class WindowStats {
 public:
  // Notes a present at `now_us` on the run's clock; `first` for the run's first
  // frame; `interval_us` is the display's frame time.
  void NotePresent(uint64_t now_us, uint64_t interval_us, bool first);
  // Writes the figures to `path` ("name value" lines); nothing for an empty path.
  void Write(const std::string& path, uint64_t run_us, uint64_t min_present_interval_us, uint64_t timer_ticks) const;

 private:
  uint64_t first_frame_unix_us_ = 0;
  uint64_t first_frame_us_ = 0;
  uint64_t previous_present_us_ = 0;
  uint64_t start_up_gap_us_ = 0;      // the longest time without a frame after the first
  uint64_t start_up_gap_end_us_ = 0;  // when it ended, after the first frame
  uint64_t presents_ = 0;
  uint64_t steady_presents_ = 0;  // from kSteadyFromUs on
  uint64_t first_present_us_ = 0;
  uint64_t last_present_us_ = 0;
  uint64_t late_presents_ = 0;  // more than half a frame after their slot
};
