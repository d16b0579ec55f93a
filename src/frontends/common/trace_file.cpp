#include "frontends/common/trace_file.h"

bool TraceFile::Open(const std::string& path, std::string& error) {
  if (path.empty()) return true;
  const std::lock_guard<std::mutex> lock(mutex_);
  file_.open(path, std::ios::trunc);
  if (!file_) error = "cannot write the trace to " + path;
  return static_cast<bool>(file_);
}

void TraceFile::Write(uint64_t us, const std::string& event) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (file_.is_open()) file_ << us << ' ' << event << '\n';
}

void TraceFile::Flush() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (file_.is_open()) file_.flush();
}

void TraceFile::Close() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (file_.is_open()) file_.close();
}
