// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The recording's picture track. Its clock counts retraces: frame n's retrace
// starts at n / 70.086 s exactly, so with 500/35043 s as the time unit every
// picture has an exact timestamp, and a picture is made only when the screen
// changed (a variable frame rate). Each picture waits for the next one to know
// how long it lasts.
#pragma once
#include <cstdint>
#include <map>
#include <numeric>
#include <string>

#include "frontends/headless/record/format.h"
#include "frontends/headless/record/picture.h"
#include "frontends/headless/record/stream.h"
#include "platform/host.h"

struct SwsContext;

// One retrace: 1/70.086 s (1000 / 70 086 s in lowest terms).
constexpr int64_t kRetraceTimeGcd = std::gcd(int64_t{1000}, static_cast<int64_t>(pc::kRetraceMilliHz));
constexpr AVRational kRetraceTime = {static_cast<int>(1000 / kRetraceTimeGcd),
                                     static_cast<int>(pc::kRetraceMilliHz / kRetraceTimeGcd)};
static_assert(kRetraceTime.num == 500 && kRetraceTime.den == 35043);

class RecordVideo {
 public:
  ~RecordVideo();

  // Finds and opens the encoder and adds the stream; false with a reason.
  bool Open(AVFormatContext* container, const RecordFormat& format, int width, int height, std::string& error);
  // The picture shown from retrace `frame` on.
  bool Add(const RecordPicture& picture, int64_t frame);
  // The last picture lasts until retrace position `end` (at least one retrace);
  // then the encoder is drained.
  bool Finish(int64_t end);
  const std::string& Error() const { return track_.error; }

 private:
  bool Convert(const RecordPicture& picture);
  bool Submit(int64_t end);
  int64_t InStream(int64_t frame) const;
  int64_t TakeDuration(int64_t pts);

  RecordStream track_;
  const RecordFormat* format_ = nullptr;
  SwsContext* to_yuv_ = nullptr;
  AVFrame* pending_ = nullptr;  // the latest picture, not yet sent
  bool has_pending_ = false;
  std::map<int64_t, int64_t> durations_;  // by timestamp, of pictures sent
};
