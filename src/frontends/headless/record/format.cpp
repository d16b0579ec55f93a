// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/record/format.h"

#include <algorithm>
#include <cctype>

namespace {

// .mkv is lossless (the tests read it back pixel for pixel and sample for
// sample); .mp4 and .webm are what sharing sites take; .gif has no sound.
// FLAC keeps the chip's 49 716 Hz; AAC and Opus want 48 kHz.
constexpr RecordFormat kFormats[] = {
    {".mkv", "matroska", "ffv1", AV_PIX_FMT_0RGB32, "flac", 0, AV_SAMPLE_FMT_S16, 1},
    {".mp4", "mp4", "libx264", AV_PIX_FMT_YUV420P, "aac", 48000, AV_SAMPLE_FMT_FLTP, 1},
    {".webm", "webm", "libvpx-vp9", AV_PIX_FMT_YUV420P, "libopus", 48000, AV_SAMPLE_FMT_S16, 1},
    {".gif", "gif", "gif", AV_PIX_FMT_PAL8, nullptr, 0, AV_SAMPLE_FMT_NONE, 2},
};

}  // namespace

const RecordFormat* RecordFormatFor(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  std::string extension = path.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const RecordFormat& format : kFormats) {
    if (extension == format.extension) return &format;
  }
  return nullptr;
}

std::string RecordExtensions() {
  std::string out;
  for (const RecordFormat& format : kFormats) out += std::string(out.empty() ? "" : ", ") + format.extension;
  return out;
}
