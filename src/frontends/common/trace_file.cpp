// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/trace_file.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "frontends/common/output_file.h"
#include "frontends/common/say.h"
#include "frontends/common/shown_text.h"
#include "platform/host.h"

// Keeps one stream behind a mutex and remembers the first error, after which writes and flushes do
// nothing. An empty path leaves the stream null, and the later calls then return without effect.
// Failed does not lock, because its callers already hold the mutex.
bool TraceFile::Open(const std::string& path, std::string& error) {
  if (path.empty()) return true;
  if (!CheckOutputPath("the trace", path, error)) return false;
  const std::lock_guard<std::mutex> lock(mutex_);
  file_ = OpenOutputStream(path);
  if (file_ == nullptr) {
    error = "cannot write the trace to " + ShownPath(path) + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  return true;
}

void TraceFile::Failed() {
  // An error_ of 0 means no failure, so EIO stands in when errno was left at 0.
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
  pc::NoteOutputFailure();
}

void TraceFile::Write(uint64_t us, const std::string& event) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (file_ == nullptr || error_ != 0) return;
  // Cleared so that an older errno is not taken for this write's reason.
  errno = 0;
  if (std::fprintf(file_, "%" PRIu64 " %s\n", us, event.c_str()) < 0) Failed();
}

void TraceFile::Flush() {
  const std::lock_guard<std::mutex> lock(mutex_);
  errno = 0;
  if (file_ != nullptr && error_ == 0 && std::fflush(file_) != 0) Failed();
}

void TraceFile::Close() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (file_ == nullptr) return;
  errno = 0;
  if (error_ == 0 && std::fflush(file_) != 0) Failed();
  if (std::fclose(file_) != 0 && error_ == 0) Failed();
  // A second Close, such as the destructor's, now returns at once and says nothing again.
  file_ = nullptr;
  if (error_ != 0) {
    Say("cannot write the trace to %s: %s", ShownPath(path_).c_str(), std::strerror(error_));
  }
}
