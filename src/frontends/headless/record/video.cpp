// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/record/video.h"

#include <algorithm>
#include <cstring>

#include "frontends/headless/record/palette.h"

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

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
  }
}

}  // namespace

RecordVideo::~RecordVideo() {
  sws_freeContext(to_yuv_);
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
  if (format.pixel_format == AV_PIX_FMT_YUV420P) {
    to_yuv_ = sws_getContext(width, height, AV_PIX_FMT_0RGB32, width, height, AV_PIX_FMT_YUV420P,
                             SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (to_yuv_ == nullptr) {
      error = "cannot convert the pictures to YUV";
      return false;
    }
    // Full-range RGB in, BT.709 limited-range YUV out, as the stream says.
    sws_setColorspaceDetails(to_yuv_, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709),
                             0, 0, 1 << 16, 1 << 16);
  }
  return true;
}

int64_t RecordVideo::InStream(int64_t frame) const {
  return av_rescale_q(frame, kRetraceTime, track_.stream->time_base);
}

bool RecordVideo::Convert(const RecordPicture& picture) {
  if (av_frame_make_writable(pending_) < 0) {
    track_.error = "out of memory";
    return false;
  }
  const int width = picture.Width(), height = picture.Height();
  const uint32_t* pixels = picture.Pixels();
  switch (format_->pixel_format) {
    case AV_PIX_FMT_0RGB32:
      for (int y = 0; y < height; ++y) {
        std::memcpy(pending_->data[0] + static_cast<ptrdiff_t>(y) * pending_->linesize[0],
                    pixels + static_cast<size_t>(y) * static_cast<size_t>(width), static_cast<size_t>(width) * 4);
      }
      break;
    case AV_PIX_FMT_PAL8:
      PalettePicture(pixels, width, height, pending_->data[0], pending_->linesize[0],
                     reinterpret_cast<uint32_t*>(pending_->data[1]));
      break;
    default: {
      const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(pixels)};
      const int strides[1] = {width * 4};
      sws_scale(to_yuv_, planes, strides, 0, height, pending_->data, pending_->linesize);
      break;
    }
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

bool RecordVideo::Add(const RecordPicture& picture, int64_t frame) {
  if (!track_.error.empty()) return false;
  // Too soon after the picture before for this container: the newer one takes
  // its place, from its time on.
  const bool replaces = has_pending_ && InStream(frame) - InStream(pending_->pts) < format_->min_frame_gap;
  if (has_pending_ && !replaces && !Submit(frame)) return false;
  if (!Convert(picture)) return false;
  if (!replaces) pending_->pts = frame;
  has_pending_ = true;
  return true;
}

bool RecordVideo::Finish(int64_t end) {
  if (!has_pending_) return track_.Encode(nullptr);
  end = std::max(end, pending_->pts + 1);
  // A GIF's last delay is the muxer's to write, at the end (it would repeat
  // the one before), and no shorter than the others.
  if (std::strcmp(format_->muxer, "gif") == 0) {
    av_opt_set_int(track_.container->priv_data, "final_delay",
                   std::max<int64_t>(format_->min_frame_gap, InStream(end) - InStream(pending_->pts)), 0);
  }
  if (!Submit(end)) return false;
  return track_.Encode(nullptr, [this](int64_t pts) { return TakeDuration(pts); });
}
