#include "frontends/common/wav_writer.h"

#include <cerrno>
#include <cstring>

namespace {

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

bool WavWriter::Open(const std::string& path, int sample_rate, int channels, std::string& error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  sample_rate_ = sample_rate;
  channels_ = channels;
  uint8_t header[44] = {};
  std::fwrite(header, 1, sizeof header, file_);  // filled in by Close
  return true;
}

void WavWriter::Write(const int16_t* samples, size_t count) {
  if (file_ == nullptr || count == 0) return;
  uint8_t bytes[4096];
  while (count > 0) {
    const size_t n = count < sizeof bytes / 2 ? count : sizeof bytes / 2;
    for (size_t i = 0; i < n; ++i) Put16(bytes + 2 * i, static_cast<uint16_t>(samples[i]));
    failed_ = failed_ || std::fwrite(bytes, 2, n, file_) != n;
    data_bytes_ += static_cast<uint32_t>(2 * n);
    samples += n;
    count -= n;
  }
}

bool WavWriter::Close() {
  if (file_ == nullptr) return !failed_;
  uint8_t h[44];
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + data_bytes_);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, static_cast<uint16_t>(channels_));
  Put32(h + 24, static_cast<uint32_t>(sample_rate_));
  Put32(h + 28, static_cast<uint32_t>(sample_rate_ * channels_ * 2));
  Put16(h + 32, static_cast<uint16_t>(channels_ * 2));
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data_bytes_);
  failed_ = failed_ || std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, 44, file_) != 44;
  failed_ = std::fclose(file_) != 0 || failed_;
  file_ = nullptr;
  return !failed_;
}
