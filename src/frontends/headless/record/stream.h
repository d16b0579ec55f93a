// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// What the recording's picture and sound tracks share: opening an encoder by
// name with its stream in the container, and sending what it makes on.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// An encoder and its stream in the container; closed with the container.
struct RecordStream {
  AVFormatContext* container = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  AVPacket* packet = nullptr;
  std::string error;  // the first thing that went wrong while recording

  RecordStream() = default;
  RecordStream(const RecordStream&) = delete;
  RecordStream& operator=(const RecordStream&) = delete;
  ~RecordStream();

  // Finds the encoder `name` (for files ending in `extension`) and makes its
  // context; false with a reason when these libraries lack it.
  bool Find(AVFormatContext* into, const char* name, const char* extension, std::string& reason);
  // Opens the encoder with `options` and adds its stream; false with a reason.
  bool Start(AVDictionary** options, std::string& reason);
  // Sends a frame (nullptr: the end) and writes every packet that comes out;
  // `duration_for` gives a packet its length from its timestamp (empty: the
  // encoder's own). False once anything failed.
  bool Encode(const AVFrame* frame, const std::function<int64_t(int64_t)>& duration_for = {});
};

// libavutil's words for an error code.
std::string AvError(int code);
