// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/record/worker.h"

#include <algorithm>
#include <utility>

RecordWorker::RecordWorker(size_t picture_pixels, PictureSink picture, SoundSink sound)
    : picture_pixels_(picture_pixels),
      picture_sink_(std::move(picture)),
      sound_sink_(std::move(sound)),
      thread_([this] { Run(); }) {}

RecordWorker::~RecordWorker() { Drain(); }

bool RecordWorker::Picture(const uint32_t* pixels, int64_t frame) {
  std::unique_lock<std::mutex> lock(mutex_);
  room_.wait(lock, [this] { return queued_pictures_ < kQueuedPictures || Failed(); });
  if (Failed() || ending_) return false;
  Job job;
  job.picture = true;
  job.frame = frame;
  if (!spare_.empty()) {
    job.pixels = std::move(spare_.back());
    spare_.pop_back();
  }
  job.pixels.assign(pixels, pixels + picture_pixels_);
  jobs_.push_back(std::move(job));
  ++queued_pictures_;
  work_.notify_one();
  return true;
}

bool RecordWorker::Sound(const int16_t* samples, int frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Failed() || ending_) return false;
  Job job;
  if (samples != nullptr) job.samples.assign(samples, samples + 2 * static_cast<size_t>(frames));
  jobs_.push_back(std::move(job));
  work_.notify_one();
  return true;
}

bool RecordWorker::Drain() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    work_.notify_one();
  }
  if (thread_.joinable()) thread_.join();
  return !Failed();
}

void RecordWorker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return !jobs_.empty() || ending_; });
    if (jobs_.empty()) return;  // ending, and everything done
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    bool done = true;
    if (!Failed()) {
      done = job.picture ? picture_sink_(job.pixels.data(), job.frame)
                         : sound_sink_(job.samples.empty() ? nullptr : job.samples.data(),
                                       static_cast<int>(job.samples.size() / 2));
    }
    lock.lock();
    // The sink's error is written before this says so (release), and nothing
    // runs after it.
    if (!done) failed_.store(true, std::memory_order_release);
    if (job.picture) {
      --queued_pictures_;
      spare_.push_back(std::move(job.pixels));
      room_.notify_one();
    }
    if (Failed()) room_.notify_all();
  }
}
