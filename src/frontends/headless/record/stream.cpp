// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/record/stream.h"

extern "C" {
#include <libavutil/error.h>
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

RecordStream::~RecordStream() {
  avcodec_free_context(&encoder);
  av_packet_free(&packet);
}

bool RecordStream::Find(AVFormatContext* into, const char* name, const char* extension, std::string& reason) {
  container = into;
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (codec == nullptr) {
    reason = std::string("the installed FFmpeg libraries have no ") + name + " encoder (needed for " + extension + ")";
    return false;
  }
  encoder = avcodec_alloc_context3(codec);
  packet = av_packet_alloc();
  if (encoder == nullptr || packet == nullptr) {
    reason = "out of memory";
    return false;
  }
  if ((container->oformat->flags & AVFMT_GLOBALHEADER) != 0) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  return true;
}

bool RecordStream::Start(AVDictionary** options, std::string& reason) {
  const int opened = avcodec_open2(encoder, encoder->codec, options);
  if (opened < 0) {
    reason = std::string("cannot start the ") + encoder->codec->name + " encoder: " + AvError(opened);
    return false;
  }
  stream = avformat_new_stream(container, nullptr);
  if (stream == nullptr || avcodec_parameters_from_context(stream->codecpar, encoder) < 0) {
    reason = "out of memory";
    return false;
  }
  stream->time_base = encoder->time_base;
  stream->sample_aspect_ratio = encoder->sample_aspect_ratio;
  return true;
}

bool RecordStream::Encode(const AVFrame* frame, const std::function<int64_t(int64_t)>& duration_for) {
  if (!error.empty()) return false;
  int result = avcodec_send_frame(encoder, frame);
  while (result >= 0) {
    result = avcodec_receive_packet(encoder, packet);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) break;
    if (duration_for) packet->duration = duration_for(packet->pts);
    av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
    packet->stream_index = stream->index;
    result = av_interleaved_write_frame(container, packet);  // takes the packet's data
  }
  error = std::string(encoder->codec->name) + ": " + AvError(result);
  return false;
}
