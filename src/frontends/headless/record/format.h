// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The kinds of video file a headless run can be recorded to, told apart by the
// file's extension: the container and the codecs of each.
#pragma once
#include <string>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

struct RecordFormat {
  const char* extension;      // ".mkv"
  const char* muxer;          // libavformat's name for the container
  const char* video_encoder;  // libavcodec's name for the encoder
  AVPixelFormat pixel_format;
  const char* audio_encoder;  // nullptr: no sound
  int audio_rate;             // 0: the FM chip's own rate
  AVSampleFormat sample_format;
  // The shortest time between two pictures, in the container's time units: a
  // GIF's 1/100 s delays under 2 are played slower by browsers.
  int min_frame_gap;
};

// The format for `path`'s extension (lower or upper case), or nullptr.
const RecordFormat* RecordFormatFor(const std::string& path);
// The extensions known, for an error message: ".mkv, .mp4, .webm, .gif".
std::string RecordExtensions();
