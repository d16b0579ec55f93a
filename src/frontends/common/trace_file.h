// The event trace (--trace): one "microseconds event" line per event. Safe to
// write from the audio thread, where the timer tick may trace.
#pragma once
#include <fstream>
#include <mutex>
#include <string>

class TraceFile {
 public:
  // No path: nothing is traced. False with a reason when the file cannot be made.
  bool Open(const std::string& path, std::string& error);
  void Write(uint64_t us, const std::string& event);
  void Flush();  // so a reader of a live run sees it current
  void Close();

 private:
  std::mutex mutex_;
  std::ofstream file_;
};
