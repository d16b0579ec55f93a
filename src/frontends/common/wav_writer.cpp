// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "frontends/common/output_file.h"
#include "frontends/common/shown_text.h"

namespace {

// Writes a zeroed 44-byte header, then the samples as little-endian bytes, and returns to fill in
// the header once the data size is known. The first failure is kept as text and stops further
// samples, yet Close still tries to complete the header before it reports that text. Open comes
// first, as it sets the rate, channels and byte limit that the others use.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The reason for the failure a C library call just had.
const char* LastError() { return std::strerror(errno != 0 ? errno : EIO); }

}  // namespace

bool WavWriter::Open(const std::string& path, int sample_rate, int channels, std::string& error) {
  file_ = OpenOutputStream(path);
  if (file_ == nullptr) {
    error = "cannot write the audio to " + ShownPath(path) + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  sample_rate_ = sample_rate;
  channels_ = channels;
  // Whole frames only, within what the header can count.
  const uint64_t frame_bytes = static_cast<uint64_t>(channels) * 2;
  // Two channels make a frame of 4 bytes, so a limit of 10 becomes 8. The channel count must not
  // be 0, as it divides here.
  max_data_bytes_ = std::min(max_data_bytes_, kWavMaxDataBytes) / frame_bytes * frame_bytes;
  uint8_t header[44] = {};
  errno = 0;
  if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) Fail(LastError());  // filled in by Close
  return true;
}

void WavWriter::Fail(const std::string& reason) {
  if (failure_.empty()) failure_ = "cannot write the audio to " + ShownPath(path_) + ": " + reason;
}

bool WavWriter::Write(const int16_t* samples, size_t count) {
  if (file_ == nullptr || !failure_.empty()) return false;
  // What still fits is written before the call returns false: with 8 bytes allowed and 4 used, a
  // count of 4 samples becomes 2.
  if (data_bytes_ + 2 * uint64_t{count} > max_data_bytes_) {
    count = static_cast<size_t>((max_data_bytes_ - data_bytes_) / 2);
    Fail("the WAV format holds at most 4 GiB; the audio stops there");
  }
  uint8_t bytes[4096];
  while (count > 0) {
    const size_t n = std::min(count, sizeof bytes / 2);
    for (size_t i = 0; i < n; ++i) Put16(bytes + 2 * i, static_cast<uint16_t>(samples[i]));
    errno = 0;
    if (std::fwrite(bytes, 2, n, file_) != n) {
      Fail(LastError());
      return false;
    }
    // Counted only after a full block, so the header does not claim a block that was cut short.
    data_bytes_ += 2 * n;
    samples += n;
    count -= n;
  }
  return failure_.empty();
}

bool WavWriter::Close(std::string& error) {
  if (file_ == nullptr) return true;
  uint8_t h[44];
  // The limit set in Open keeps this size, and the 36 added below, within 32 bits.
  const auto data = static_cast<uint32_t>(data_bytes_);
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
  Put32(h + 4, 36 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, static_cast<uint16_t>(channels_));
  Put32(h + 24, static_cast<uint32_t>(sample_rate_));
  // Bytes a second: 49716 frames of 4 bytes give 198864.
  Put32(h + 28, static_cast<uint32_t>(sample_rate_ * channels_ * 2));
  Put16(h + 32, static_cast<uint16_t>(channels_ * 2));
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data);
  errno = 0;
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, 44, file_) != 44) Fail(LastError());
  errno = 0;
  // Buffered bytes may reach the disk only now, so a full disk can first show here.
  if (std::fclose(file_) != 0) Fail(LastError());
  file_ = nullptr;
  if (failure_.empty()) return true;
  error = failure_;
  return false;
}
