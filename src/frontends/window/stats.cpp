// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/window/stats.h"

#include <sys/resource.h>

#include <chrono>
#include <fstream>

namespace {

// The frame rate leaves out the first second.
constexpr uint64_t kSteadyFromUs = 1000000;
// The start-up: the longest time without a frame in the first second after the first one.
constexpr uint64_t kStartUpSpanUs = 1000000;

uint64_t UnixUs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

}  // namespace

void WindowStats::NotePresent(uint64_t now_us, uint64_t interval_us, bool first) {
  if (first) {
    first_frame_unix_us_ = UnixUs();
    first_frame_us_ = now_us;
  } else if (now_us - first_frame_us_ <= kStartUpSpanUs) {
    if (now_us - previous_present_us_ > start_up_gap_us_) {
      start_up_gap_us_ = now_us - previous_present_us_;
      start_up_gap_end_us_ = now_us - first_frame_us_;
    }
  }
  previous_present_us_ = now_us;
  ++presents_;
  // The rate is counted from the first second on, past the start-up (the
  // sound device opens after the first frame).
  if (now_us < kSteadyFromUs) return;
  if (steady_presents_ == 0) first_present_us_ = now_us;
  if (steady_presents_ > 0 && now_us - last_present_us_ > interval_us * 3 / 2) ++late_presents_;
  last_present_us_ = now_us;
  ++steady_presents_;
}

void WindowStats::Write(const std::string& path, uint64_t run_us, uint64_t min_present_interval_us,
                        uint64_t timer_ticks) const {
  if (path.empty()) return;
  std::ofstream out(path, std::ios::trunc);
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  out << "first_frame_unix_us " << first_frame_unix_us_ << '\n';
  out << "start_up_gap_us " << start_up_gap_us_ << '\n';
  out << "start_up_gap_end_us " << start_up_gap_end_us_ << '\n';
  out << "frames_presented " << presents_ << '\n';
  const double span_s = static_cast<double>(last_present_us_ - first_present_us_) / 1e6;
  out << "present_rate_hz "
      << (steady_presents_ > 1 && span_s > 0 ? static_cast<double>(steady_presents_ - 1) / span_s : 0) << '\n';
  out << "min_present_interval_us " << min_present_interval_us << '\n';
  out << "late_presents " << late_presents_ << '\n';
  out << "run_us " << run_us << '\n';
  out << "timer_ticks " << timer_ticks << '\n';
  out << "peak_rss_kib " << usage.ru_maxrss << '\n';
  out << "cpu_user_us " << usage.ru_utime.tv_sec * 1000000 + usage.ru_utime.tv_usec << '\n';
  out << "cpu_system_us " << usage.ru_stime.tv_sec * 1000000 + usage.ru_stime.tv_usec << '\n';
}
