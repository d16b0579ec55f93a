// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/record/recorder.h"

#include <cstdio>
#include <cstring>

#include "frontends/headless/record/audio.h"
#include "frontends/headless/record/format.h"
#include "frontends/headless/record/picture.h"
#include "frontends/headless/record/video.h"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
}

struct Recorder::State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    video.reset();
    audio.reset();
    if (container != nullptr) avio_closep(&container->pb);
    avformat_free_context(container);
  }

  std::string path;
  AVFormatContext* container = nullptr;
  std::unique_ptr<RecordPicture> picture;
  std::unique_ptr<RecordVideo> video;
  std::unique_ptr<RecordAudio> audio;  // none for a GIF
  bool open = false;
};

Recorder::Recorder() = default;
Recorder::~Recorder() = default;

bool Recorder::IsOpen() const { return state_ != nullptr && state_->open; }

bool Recorder::Open(const std::string& path, int width, int height, int audio_rate, std::string& error) {
  const auto fail = [&](const std::string& reason) {
    error = "cannot record to " + path + ": " + reason;
    state_.reset();
    return false;
  };
  const RecordFormat* format = RecordFormatFor(path);
  if (format == nullptr) return fail("unknown extension (use " + RecordExtensions() + ")");
  // The libraries' own notes (the encoder's settings, and so on) stay out of
  // standard error; their errors do not.
  av_log_set_level(AV_LOG_ERROR);
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.path = path;
  if (avformat_alloc_output_context2(&s.container, nullptr, format->muxer, path.c_str()) < 0) {
    return fail(std::string("the installed FFmpeg libraries cannot write ") + format->muxer + " files");
  }
  std::string reason;
  s.video = std::make_unique<RecordVideo>();
  if (!s.video->Open(s.container, *format, width, height, reason)) return fail(reason);
  if (format->audio_encoder != nullptr) {
    s.audio = std::make_unique<RecordAudio>();
    if (!s.audio->Open(s.container, *format, audio_rate, reason)) return fail(reason);
  }
  // "file:" so that a colon in the name is never read as a protocol.
  const int opened = avio_open(&s.container->pb, ("file:" + path).c_str(), AVIO_FLAG_WRITE);
  if (opened < 0) return fail(AvError(opened));
  AVDictionary* options = nullptr;
  // An MP4 for sharing plays while it downloads: its index goes to the front.
  if (std::strcmp(format->muxer, "mp4") == 0) av_dict_set(&options, "movflags", "+faststart", 0);
  const int written = avformat_write_header(s.container, &options);
  av_dict_free(&options);
  if (written < 0) {
    std::remove(path.c_str());
    return fail(AvError(written));
  }
  s.picture = std::make_unique<RecordPicture>(width, height);
  s.open = true;
  return true;
}

void Recorder::Discard() {
  if (!IsOpen()) return;
  const std::string path = state_->path;
  state_.reset();
  std::remove(path.c_str());
}

bool Recorder::Picture(const pc::Screen& screen, uint64_t frame) {
  if (!IsOpen()) return false;
  if (!state_->picture->Update(screen, frame)) return true;
  return state_->video->Add(*state_->picture, static_cast<int64_t>(frame));
}

bool Recorder::Sound(const int16_t* samples, int frames) {
  if (!IsOpen()) return false;
  return state_->audio == nullptr || state_->audio->Add(samples, frames);
}

std::string Recorder::Error() const {
  if (state_ == nullptr) return "";
  if (!state_->video->Error().empty()) return state_->video->Error();
  if (state_->audio != nullptr) return state_->audio->Error();
  return "";
}

bool Recorder::Finish(uint64_t end_us, std::string& error) {
  if (!IsOpen()) return true;
  State& s = *state_;
  s.open = false;
  // The end in retraces, rounded up: the video is never shorter than the run.
  const int64_t end = av_rescale_rnd(static_cast<int64_t>(end_us), kRetraceTime.den,
                                     int64_t{kRetraceTime.num} * 1000000, AV_ROUND_UP);
  s.video->Finish(end);
  if (s.audio != nullptr) s.audio->Finish();
  error = Error();
  const int trailer = av_write_trailer(s.container);
  if (trailer < 0 && error.empty()) error = AvError(trailer);
  const int closed = avio_closep(&s.container->pb);
  if (closed < 0 && error.empty()) error = AvError(closed);
  if (!error.empty()) error = s.path + ": " + error;
  return error.empty();
}
