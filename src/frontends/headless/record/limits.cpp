// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/record/limits.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

// Each video codec's largest frame, in its own terms.
struct SizeLimit {
  const char* encoder;
  const char* codec;            // for the message
  uint64_t max_blocks;          // 0: none; else units of block x block pixels a frame
  int block;                    // 16 for H.264's macroblocks, 1 for VP9's samples
  int max_side_blocks;          // the longest side, in blocks
  const char* level;            // the level the limits are of
};

// H.264 level 6.2 (the highest): 139 264 macroblocks a frame, a side at most
// sqrt(8 x that) = 1055 of them. VP9 level 6.2: 35 651 584 samples, a side at
// most 16 384. GIF counts its sides in 16 bits.
constexpr SizeLimit kLimits[] = {
    {"libx264", "H.264", 139264, 16, 1055, "level 6.2, e.g. 8192x4320"},
    {"libvpx-vp9", "VP9", 35651584, 1, 16384, "level 6.2, e.g. 8192x4352"},
    {"gif", "GIF", 0, 1, 65535, "16-bit sides"},
};

// Measured peaks (maximum resident size, 1440x1080 against 2880x2160, on 2
// and on 15 cores), in bytes per pixel and what does not grow with the size:
// the encoders' frames and look-ahead, the pictures queued for the encoding
// thread (worker.h), the container's buffers.
struct MemoryUse {
  const char* encoder;
  double bytes_per_pixel;             // whatever the threads
  double bytes_per_pixel_per_thread;  // x264 keeps a frame on each of its threads
  uint64_t fixed_bytes;
};

constexpr MemoryUse kUses[] = {
    {"libx264", 92, 9.5, 120 * kMiB},  // x264 runs 3/2 frame threads a core
    {"libvpx-vp9", 140, 0, 180 * kMiB},
    {"ffv1", 195, 0, 60 * kMiB},
    {"gif", 32, 0, 40 * kMiB},
};

std::string Gigabytes(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
  return text;
}

// A number in a one-line file (cgroup's "max" is none).
uint64_t ReadNumber(const std::string& path) {
  std::ifstream in(path);
  uint64_t value = 0;
  if (!(in >> value)) return std::numeric_limits<uint64_t>::max();
  return value;
}

uint64_t MemAvailableBytes() {
  std::ifstream in("/proc/meminfo");
  for (std::string line; std::getline(in, line);) {
    uint64_t kb = 0;
    if (std::sscanf(line.c_str(), "MemAvailable: %lu kB", &kb) == 1) return kb * 1024;
  }
  return std::numeric_limits<uint64_t>::max();
}

// The room under a cgroup's limit, for `group` and each group above it (a
// group may be out of sight inside a container: then the mount's own root).
uint64_t RoomUnder(const std::string& root, std::string group, const char* limit_file, const char* usage_file) {
  uint64_t room = std::numeric_limits<uint64_t>::max();
  for (;;) {
    const std::string folder = root + (group == "/" ? std::string() : group);
    const uint64_t limit = ReadNumber(folder + "/" + limit_file);
    const uint64_t usage = ReadNumber(folder + "/" + usage_file);
    if (limit != std::numeric_limits<uint64_t>::max() && usage != std::numeric_limits<uint64_t>::max()) {
      room = std::min(room, limit > usage ? limit - usage : 0);
    }
    if (group == "/" || group.empty()) return room;
    const size_t slash = group.rfind('/');
    group = slash == 0 || slash == std::string::npos ? "/" : group.substr(0, slash);
  }
}

// This process's memory cgroup, version 2 ("0::PATH") or version 1 ("N:memory:PATH").
uint64_t CgroupRoomBytes() {
  std::ifstream in("/proc/self/cgroup");
  uint64_t room = std::numeric_limits<uint64_t>::max();
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("0::", 0) == 0) {
      room = std::min(room, RoomUnder("/sys/fs/cgroup", line.substr(3), "memory.max", "memory.current"));
    }
    const size_t memory = line.find(":memory:");
    if (memory != std::string::npos) {
      room = std::min(room, RoomUnder("/sys/fs/cgroup/memory", line.substr(memory + 8), "memory.limit_in_bytes",
                                      "memory.usage_in_bytes"));
    }
  }
  return room;
}

uint64_t LimitBytes(int resource) {
  struct rlimit limit {};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<uint64_t>::max();
  }
  return limit.rlim_cur;
}

}  // namespace

int RecordThreads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

uint64_t RecordMemoryBytes(const RecordFormat& format, int width, int height, int threads) {
  const double pixels = static_cast<double>(width) * static_cast<double>(height);
  for (const MemoryUse& use : kUses) {
    if (std::strcmp(use.encoder, format.video_encoder) != 0) continue;
    const double frame_threads = std::strcmp(use.encoder, "libx264") == 0 ? threads * 1.5 : threads;
    return use.fixed_bytes +
           static_cast<uint64_t>(pixels * (use.bytes_per_pixel + use.bytes_per_pixel_per_thread * frame_threads));
  }
  return 0;
}

uint64_t AvailableMemoryBytes() {
  return std::min({MemAvailableBytes(), CgroupRoomBytes(), LimitBytes(RLIMIT_AS), LimitBytes(RLIMIT_DATA)});
}

std::string RecordSizeRefusal(const RecordFormat& format, int width, int height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  for (const SizeLimit& limit : kLimits) {
    if (std::strcmp(limit.encoder, format.video_encoder) != 0) continue;
    const uint64_t across = static_cast<uint64_t>((width + limit.block - 1) / limit.block);
    const uint64_t down = static_cast<uint64_t>((height + limit.block - 1) / limit.block);
    const uint64_t side = std::max(across, down);
    const char* unit = limit.block == 1 ? "pixels" : "macroblocks";
    if (limit.max_blocks != 0 && across * down > limit.max_blocks) {
      return std::string(limit.codec) + " takes at most " + std::to_string(limit.max_blocks) + " " + unit +
             " a frame (" + limit.level + "); " + size + " has " + std::to_string(across * down) +
             " (a smaller --record-size)";
    }
    if (side > static_cast<uint64_t>(limit.max_side_blocks)) {
      return std::string(limit.codec) + " takes at most " + std::to_string(limit.max_side_blocks) + " " + unit +
             " a side (" + limit.level + "); " + size + " has " + std::to_string(side) + " (a smaller --record-size)";
    }
  }
  const uint64_t needed = RecordMemoryBytes(format, width, height, RecordThreads());
  const uint64_t available = AvailableMemoryBytes();
  if (needed > available) {
    return "at " + size + " a " + format.extension + " recording takes about " + Gigabytes(needed) +
           " of memory, and " + Gigabytes(available) + " is available (a smaller --record-size)";
  }
  return "";
}
