// A 16-bit PCM WAV file written as the samples come; the sizes are set on close.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter() { Close(); }

  bool Open(const std::string& path, int sample_rate, int channels, std::string& error);
  void Write(const int16_t* samples, size_t count);
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  uint32_t data_bytes_ = 0;
  int sample_rate_ = 0;
  int channels_ = 0;
  bool failed_ = false;
};
