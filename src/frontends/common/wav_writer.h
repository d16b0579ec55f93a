// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// A 16-bit PCM WAV file written as the samples come; the sizes are set on close.
// The format counts its bytes in 32 bits: the data stops short of 4 GiB, and
// what comes after is refused rather than written past the header's reach.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// The most data bytes a WAV file's header can count (the RIFF size, 36 bytes
// more, must fit in 32 bits), before rounding down to whole frames.
constexpr uint64_t kWavMaxDataBytes = 0xFFFFFFFFu - 36;

class WavWriter {
 public:
  // `max_data_bytes` lowers the limit (for tests); it is never above the format's.
  explicit WavWriter(uint64_t max_data_bytes = kWavMaxDataBytes) : max_data_bytes_(max_data_bytes) {}
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter() {
    std::string ignored;
    Close(ignored);
  }

  bool Open(const std::string& path, int sample_rate, int channels, std::string& error);
  // False once a write has failed or the limit is reached; nothing more is written then.
  bool Write(const int16_t* samples, size_t count);
  // Sets the sizes in the header and closes; false with the first failure's
  // reason (naming the file) in `error`. The file is a valid WAV of what was written.
  bool Close(std::string& error);
  bool IsOpen() const { return file_ != nullptr; }

 private:
  void Fail(const std::string& reason);

  std::FILE* file_ = nullptr;
  std::string path_;
  uint64_t max_data_bytes_;
  uint64_t data_bytes_ = 0;
  int sample_rate_ = 0;
  int channels_ = 0;
  std::string failure_;  // empty while all is well
};
