// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The event trace (--trace): one "microseconds event" line per event. Safe to
// write from the audio thread, where the timer tick may trace.
#pragma once
#include <cstdio>
#include <mutex>
#include <string>

class TraceFile {
 public:
  TraceFile() = default;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;
  ~TraceFile() { Close(); }

  // No path: nothing is traced. False with a reason when the file cannot be made.
  bool Open(const std::string& path, std::string& error);
  // A write that fails ends the tracing and is noted for the run's status
  // (pc::NoteOutputFailure); Close says which file and why.
  void Write(uint64_t us, const std::string& event);
  void Flush();  // so a reader of a live run sees it current
  // Closes the file; when a write failed, one line on standard error.
  void Close();

 private:
  void Failed();  // with the mutex held and errno set

  std::mutex mutex_;
  std::FILE* file_ = nullptr;
  std::string path_;
  int error_ = 0;  // the first failure's errno
};
