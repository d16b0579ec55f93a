// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The recording's encoding on a thread of its own. The run's thread draws the
// pictures and makes the sound; this one converts and encodes them and writes
// the file, in the order they came, so that neither waits for the other's
// work (the encoders' own threads go on as before).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class RecordWorker {
 public:
  using PictureSink = std::function<bool(const uint32_t* pixels, int64_t frame)>;
  using SoundSink = std::function<bool(const int16_t* samples, int frames)>;

  // Pictures of `picture_pixels` pixels; the sinks run on the worker's thread.
  RecordWorker(size_t picture_pixels, PictureSink picture, SoundSink sound);
  RecordWorker(const RecordWorker&) = delete;
  RecordWorker& operator=(const RecordWorker&) = delete;
  ~RecordWorker();  // drains

  // A copy of the picture, for the worker; waits while kQueuedPictures wait.
  // False once a sink failed.
  bool Picture(const uint32_t* pixels, int64_t frame);
  // A copy of `frames` stereo frames.
  bool Sound(const int16_t* samples, int frames);
  // Runs everything given and ends the thread; false if a sink failed. After
  // it, the sinks' objects belong to the caller's thread again.
  bool Drain();
  // A sink failed: what it left (its error) may be read now, and nothing
  // more runs.
  bool Failed() const { return failed_.load(std::memory_order_acquire); }

  // Pictures queued at most: the encoders' frames are copies anyway.
  static constexpr size_t kQueuedPictures = 3;

 private:
  struct Job {
    bool picture = false;
    int64_t frame = 0;
    std::vector<uint32_t> pixels;
    std::vector<int16_t> samples;
  };
  void Run();

  const size_t picture_pixels_;
  PictureSink picture_sink_;
  SoundSink sound_sink_;
  std::mutex mutex_;
  std::condition_variable work_, room_;
  std::deque<Job> jobs_;
  std::vector<std::vector<uint32_t>> spare_;  // picture buffers to reuse
  size_t queued_pictures_ = 0;
  bool ending_ = false;
  std::atomic<bool> failed_{false};
  std::thread thread_;
};
