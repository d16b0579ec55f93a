// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The recording's sound track: the FM chip's samples as they come (16-bit
// stereo), resampled only where the codec wants another rate, counted from the
// run's start so that they stay with the pictures.
#pragma once
#include <cstdint>
#include <string>

#include "frontends/headless/record/format.h"
#include "frontends/headless/record/stream.h"

struct AVAudioFifo;
struct SwrContext;

class RecordAudio {
 public:
  ~RecordAudio();

  // Finds and opens the encoder and adds the stream; false with a reason.
  bool Open(AVFormatContext* container, const RecordFormat& format, int input_rate, std::string& error);
  // `frames` stereo frames, interleaved.
  bool Add(const int16_t* samples, int frames);
  // The rest, then the encoder drained.
  bool Finish();
  const std::string& Error() const { return track_.error; }

 private:
  bool EncodeFrames(bool last);

  RecordStream track_;
  SwrContext* resampler_ = nullptr;  // only when the codec's rate or format differs
  AVAudioFifo* fifo_ = nullptr;      // in the codec's format, waiting for a whole frame
  AVFrame* frame_ = nullptr;
  int frame_size_ = 0;
  int64_t samples_sent_ = 0;
};
