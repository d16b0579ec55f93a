// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/record/audio.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

// Takes 16-bit stereo samples through an optional resampler into a FIFO, and cuts them from there
// into frames of the size the encoder wants. Open must succeed before Add or Finish, which use the
// FIFO and the frame it allocates. Add encodes the whole frames that are ready and leaves the
// remainder queued; Finish empties the resampler, then the FIFO, then the encoder. A failure
// leaves its text in track_.error, and Add refuses further samples from then on.
void Configure(AVCodecContext* encoder) {
  const std::string name = encoder->codec->name;
  if (name == "aac") encoder->bit_rate = 192000;
  if (name == "libopus") encoder->bit_rate = 128000;
}

}  // namespace

RecordAudio::~RecordAudio() {
  swr_free(&resampler_);
  if (fifo_ != nullptr) av_audio_fifo_free(fifo_);
  av_frame_free(&frame_);
}

bool RecordAudio::Open(AVFormatContext* container, const RecordFormat& format, int input_rate,
                       std::string& error) {
  if (!track_.Find(container, format.audio_encoder, format.extension, error)) return false;
  AVCodecContext* encoder = track_.encoder;
  // A rate of 0 in the format keeps the input's own rate, as for .mkv; .mp4 and .webm ask for
  // 48000.
  const int rate = format.audio_rate != 0 ? format.audio_rate : input_rate;
  encoder->sample_rate = rate;
  encoder->sample_fmt = format.sample_format;
  encoder->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
  // One tick is one sample, so the running count in samples_sent_ serves directly as the
  // timestamp.
  encoder->time_base = AVRational{1, rate};
  Configure(encoder);
  if (!track_.Start(nullptr, error)) return false;
  const bool variable = (encoder->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
  // An encoder with a fixed frame size reports it once it is open, so this is read after Start.
  // Where any size will do, 1024 samples are taken at a time.
  frame_size_ = encoder->frame_size > 0 && !variable ? encoder->frame_size : 1024;
  // Either difference needs the converter: AAC wants planar floats, while Opus takes 16-bit
  // samples here but at another rate.
  if (rate != input_rate || format.sample_format != AV_SAMPLE_FMT_S16) {
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&resampler_, &stereo, format.sample_format, rate, &stereo, AV_SAMPLE_FMT_S16,
                            input_rate, 0, nullptr) < 0 ||
        swr_init(resampler_) < 0) {
      error = "cannot resample the sound to " + std::to_string(rate) + " Hz";
      return false;
    }
  }
  // The size is only a start: av_audio_fifo_write grows the FIFO when more is queued.
  fifo_ = av_audio_fifo_alloc(format.sample_format, 2, frame_size_);
  frame_ = av_frame_alloc();
  if (fifo_ == nullptr || frame_ == nullptr) {
    error = "out of memory";
    return false;
  }
  return true;
}

bool RecordAudio::Add(const int16_t* samples, int frames) {
  if (!track_.error.empty()) return false;
  if (resampler_ == nullptr) {
    // Interleaved samples are a single plane. The cast only suits the FIFO's signature, which
    // reads through the pointer.
    void* planes[1] = {const_cast<int16_t*>(samples)};
    if (av_audio_fifo_write(fifo_, planes, frames) < frames) track_.error = "out of memory";
  } else {
    // An upper bound that also counts what the resampler held back from earlier calls; `made` is
    // the true number.
    const int room = swr_get_out_samples(resampler_, frames);
    uint8_t** out = nullptr;
    if (av_samples_alloc_array_and_samples(&out, nullptr, 2, std::max(room, 1), track_.encoder->sample_fmt, 0) < 0) {
      track_.error = "out of memory";
      return false;
    }
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
    // A null input makes swr_convert give out its held samples, which is how Finish uses this.
    const int made = swr_convert(resampler_, out, room, samples != nullptr ? in : nullptr, frames);
    if (made < 0 || av_audio_fifo_write(fifo_, reinterpret_cast<void**>(out), made) < made) {
      track_.error = "cannot resample the sound";
    }
    // The samples of all planes share one block at out[0], and the array of plane pointers is a
    // second allocation.
    av_freep(&out[0]);
    av_freep(&out);
  }
  return track_.error.empty() && EncodeFrames(false);
}

bool RecordAudio::EncodeFrames(bool last) {
  // With frames of 1024 and 2500 samples queued, two frames go out and 452 samples wait for the
  // next Add, or for `last`.
  while (av_audio_fifo_size(fifo_) >= frame_size_ || (last && av_audio_fifo_size(fifo_) > 0)) {
    const int available = std::min(av_audio_fifo_size(fifo_), frame_size_);
    // A short last frame where the codec takes one; else it is filled with silence.
    const bool small_ok = (track_.encoder->codec->capabilities &
                           (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) != 0;
    // The encoder may still hold a reference to the previous buffer, so each round drops ours and
    // gets a new one.
    av_frame_unref(frame_);
    frame_->nb_samples = small_ok ? available : frame_size_;
    frame_->format = track_.encoder->sample_fmt;
    frame_->sample_rate = track_.encoder->sample_rate;
    if (av_channel_layout_copy(&frame_->ch_layout, &track_.encoder->ch_layout) < 0 ||
        av_frame_get_buffer(frame_, 0) < 0) {
      track_.error = "out of memory";
      return false;
    }
    // Silence goes in first and the read covers its start, so a padded last frame ends in silence.
    av_samples_set_silence(frame_->data, 0, frame_->nb_samples, 2, track_.encoder->sample_fmt);
    av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame_->data), available);
    frame_->pts = samples_sent_;
    samples_sent_ += frame_->nb_samples;
    if (!track_.Encode(frame_)) return false;
  }
  return true;
}

bool RecordAudio::Finish() {
  if (resampler_ != nullptr && !Add(nullptr, 0)) return false;  // what the resampler still holds
  // The null frame tells the encoder that no more will come, so it has to follow the last samples.
  return EncodeFrames(true) && track_.Encode(nullptr);
}
