// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/record/video.h"

#include <algorithm>
#include <cstring>

#include "frontends/headless/record/yuv.h"



namespace {

// Each codec's settings: FFV1 in its sliced, checksummed version 3; H.264 and
// VP9 for a file to share, fast enough to record faster than real time.
void Configure(AVCodecContext* encoder, AVDictionary** options) {
  const std::string name = encoder->codec->name;
  if (name == "ffv1") {
    av_dict_set(options, "level", "3", 0);
    av_dict_set(options, "slicecrc", "1", 0);
    encoder->gop_size = 1;
  } else if (name == "libx264") {
    av_dict_set(options, "preset", "veryfast", 0);
    av_dict_set(options, "crf", "18", 0);
    encoder->gop_size = 140;  // a key frame every 2 s at most
  } else if (name == "libvpx-vp9") {
    av_dict_set(options, "deadline", "realtime", 0);
    av_dict_set(options, "cpu-used", "8", 0);
    av_dict_set(options, "crf", "32", 0);
    av_dict_set(options, "row-mt", "1", 0);
    encoder->bit_rate = 0;
    encoder->gop_size = 140;
  }
  if (encoder->pix_fmt == AV_PIX_FMT_YUV420P) {
    encoder->colorspace = AVCOL_SPC_BT709;
    encoder->color_primaries = AVCOL_PRI_BT709;
    encoder->color_trc = AVCOL_TRC_BT709;
    encoder->color_range = AVCOL_RANGE_MPEG;
    encoder->chroma_sample_location = AVCHROMA_LOC_CENTER;  // yuv.h: the mean of 2 x 2
  }
}

}  // namespace

RecordVideo::~RecordVideo() {
  av_frame_free(&pending_);
}

bool RecordVideo::Open(AVFormatContext* container, const RecordFormat& format, int width, int height,
                       std::string& error) {
  format_ = &format;
  if (!track_.Find(container, format.video_encoder, format.extension, error)) return false;
  AVCodecContext* encoder = track_.encoder;
  encoder->width = width;
  encoder->height = height;
  encoder->pix_fmt = format.pixel_format;
  encoder->sample_aspect_ratio = AVRational{1, 1};
  encoder->time_base = kRetraceTime;
  encoder->framerate = av_inv_q(kRetraceTime);
  encoder->thread_count = 0;  // as many as there are cores
  AVDictionary* options = nullptr;
  Configure(encoder, &options);
  const bool started = track_.Start(&options, error);
  av_dict_free(&options);
  if (!started) return false;
  pending_ = av_frame_alloc();
  if (pending_ == nullptr) {
    error = "out of memory";
    return false;
  }
  pending_->format = format.pixel_format;
  pending_->width = width;
  pending_->height = height;
  pending_->sample_aspect_ratio = encoder->sample_aspect_ratio;
  if (av_frame_get_buffer(pending_, 0) < 0) {
    error = "out of memory";
    return false;
  }
  return true;
}

int64_t RecordVideo::InStream(int64_t frame) const {
  return av_rescale_q(frame, kRetraceTime, track_.stream->time_base);
}

bool RecordVideo::Convert(const uint32_t* pixels) {
  if (av_frame_make_writable(pending_) < 0) {
    track_.error = "out of memory";
    return false;
  }
  const int width = pending_->width, height = pending_->height;
  switch (format_->pixel_format) {
    case AV_PIX_FMT_0RGB32:
      for (int y = 0; y < height; ++y) {
        std::memcpy(pending_->data[0] + static_cast<ptrdiff_t>(y) * pending_->linesize[0],
                    pixels + static_cast<size_t>(y) * static_cast<size_t>(width), static_cast<size_t>(width) * 4);
      }
      break;
    default:
      RgbToYuv420(pixels, width, height, pending_->data[0], pending_->linesize[0], pending_->data[1],
                  pending_->linesize[1], pending_->data[2], pending_->linesize[2]);
      break;
  }
  return true;
}

bool RecordVideo::Submit(int64_t end) {
  has_pending_ = false;
  durations_[pending_->pts] = end - pending_->pts;
  return track_.Encode(pending_, [this](int64_t pts) { return TakeDuration(pts); });
}

int64_t RecordVideo::TakeDuration(int64_t pts) {
  const auto found = durations_.find(pts);
  if (found == durations_.end()) return 0;
  const int64_t duration = found->second;
  durations_.erase(found);
  return duration;
}

bool RecordVideo::Add(const uint32_t* pixels, int64_t frame) {
  if (!track_.error.empty()) return false;
  // Too soon after the picture before for this container: the newer one takes
  // its place, from its time on.
  const bool replaces = has_pending_ && InStream(frame) - InStream(pending_->pts) < format_->min_frame_gap;
  if (has_pending_ && !replaces && !Submit(frame)) return false;
  if (!Convert(pixels)) return false;
  if (!replaces) pending_->pts = frame;
  has_pending_ = true;
  return true;
}

bool RecordVideo::Finish(int64_t end) {
  if (!has_pending_) return track_.Encode(nullptr);
  end = std::max(end, pending_->pts + 1);
  if (!Submit(end)) return false;
  return track_.Encode(nullptr, [this](int64_t pts) { return TakeDuration(pts); });
}
