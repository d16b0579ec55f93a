// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/record/recorder.h"

#include <cstdio>
#include <cstring>

#include "frontends/common/shown_text.h"
#include "frontends/headless/record/audio.h"
#include "frontends/headless/record/file.h"
#include "frontends/headless/record/format.h"
#include "frontends/headless/record/gif.h"
#include "frontends/headless/record/limits.h"
#include "frontends/headless/record/picture.h"
#include "frontends/headless/record/video.h"
#include "frontends/headless/record/worker.h"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
}

struct Recorder::State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    worker.reset();  // first: it runs the encoders
    video.reset();
    audio.reset();
    file.Discard();  // a file not put in place is not kept
    avformat_free_context(container);
  }

  std::string path;
  RecordFile file;
  AVFormatContext* container = nullptr;
  std::unique_ptr<RecordPicture> picture;
  std::unique_ptr<RecordVideo> video;
  std::unique_ptr<RecordAudio> audio;  // none for a GIF
  std::unique_ptr<RecordGif> gif;      // instead of the container, the video and the audio
  std::unique_ptr<RecordWorker> worker;
  bool open = false;

  // The encoding on a thread of its own, from here until Finish.
  void StartWorker(int width, int height) {
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    worker = std::make_unique<RecordWorker>(
        pixels,
        [this](const uint32_t* p, int64_t frame) { return gif != nullptr ? gif->Add(p, frame) : video->Add(p, frame); },
        [this](const int16_t* samples, int frames) { return audio == nullptr || audio->Add(samples, frames); });
  }
};

Recorder::Recorder() = default;
Recorder::~Recorder() = default;

bool Recorder::IsOpen() const { return state_ != nullptr && state_->open; }

bool Recorder::Open(const std::string& path, int width, int height, int audio_rate, std::string& error) {
  const auto fail = [&](const std::string& reason) {
    // A reason about the file itself starts with its name.
    const std::string shown = ShownPath(path);
    error = "cannot record to " + (reason.rfind(shown + ": ", 0) == 0 ? reason : shown + ": " + reason);
    state_.reset();
    return false;
  };
  const RecordFormat* format = RecordFormatFor(path);
  if (format == nullptr) return fail("unknown extension (use " + RecordExtensions() + ")");
  if (width == 0 || height == 0) {
    width = format->default_width;
    height = format->default_height;
  }
  const std::string refusal = RecordSizeRefusal(*format, width, height);
  if (!refusal.empty()) return fail(refusal);
  // The libraries' own notes (the encoder's settings, and so on) stay out of
  // standard error; their errors do not.
  av_log_set_level(AV_LOG_ERROR);
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.path = path;
  if (format->muxer == nullptr) {
    if (!s.file.Create(path, error)) return fail(error);
    s.gif = std::make_unique<RecordGif>(s.file, width, height);
    if (!s.gif->Start()) return fail(s.file.WriteError());
    s.picture = std::make_unique<RecordPicture>(width, height);
    s.StartWorker(width, height);
    s.open = true;
    return true;
  }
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
  // The file last, once every encoder has started: a refusal leaves none.
  if (!s.file.Create(path, error) || !s.file.Attach(s.container, error)) return fail(error);
  AVDictionary* options = nullptr;
  // An MP4 for sharing plays while it downloads: its index goes to the front.
  if (std::strcmp(format->muxer, "mp4") == 0) av_dict_set(&options, "movflags", "+faststart", 0);
  const int written = avformat_write_header(s.container, &options);
  av_dict_free(&options);
  if (written < 0) {
    const std::string write_error = s.file.WriteError();
    return fail(!write_error.empty() ? write_error : AvError(written));
  }
  s.picture = std::make_unique<RecordPicture>(width, height);
  s.StartWorker(width, height);
  s.open = true;
  return true;
}

void Recorder::Discard() { state_.reset(); }

bool Recorder::Picture(const pc::Screen& screen, uint64_t frame) {
  if (!IsOpen()) return false;
  if (!state_->picture->Update(screen, frame)) return !state_->worker->Failed();
  return state_->worker->Picture(state_->picture->Pixels(), static_cast<int64_t>(frame));
}

bool Recorder::Sound(const int16_t* samples, int frames) {
  if (!IsOpen()) return false;
  return state_->audio == nullptr ? !state_->worker->Failed() : state_->worker->Sound(samples, frames);
}

std::string Recorder::Error() const {
  // While the worker runs, the encoders' errors are its own, until it says one failed.
  if (state_ == nullptr || (state_->worker != nullptr && !state_->worker->Failed())) return "";
  if (state_->gif != nullptr) return state_->file.WriteError().empty() ? "" : "gif: " + state_->file.WriteError();
  if (!state_->video->Error().empty()) return state_->video->Error();
  if (state_->audio != nullptr) return state_->audio->Error();
  return "";
}

bool Recorder::Finish(uint64_t end_us, std::string& error) {
  if (!IsOpen()) return true;
  State& s = *state_;
  s.open = false;
  s.worker->Drain();
  s.worker.reset();
  error = Error();
  if (error.empty()) {
    // The end in retraces, rounded up: the video is never shorter than the run.
    const int64_t end = av_rescale_rnd(static_cast<int64_t>(end_us), kRetraceTime.den,
                                       int64_t{kRetraceTime.num} * 1000000, AV_ROUND_UP);
    if (s.gif != nullptr) {
      s.gif->Finish(end);
    } else {
      s.video->Finish(end);
      if (s.audio != nullptr) s.audio->Finish();
    }
    error = Error();
  }
  if (error.empty() && s.container != nullptr) {
    const int trailer = av_write_trailer(s.container);
    if (trailer < 0) error = !s.file.WriteError().empty() ? s.file.WriteError() : AvError(trailer);
  }
  if (error.empty() && s.file.Close(error)) {
    if (s.file.PutInPlace(error)) return true;
    error += "; the recording was not kept";  // the name is the reason's first word
    return false;
  }
  // Half a file is no recording: what stood under the name stays as it was.
  s.file.Discard();
  error = ShownPath(s.path) + ": " + error + "; the recording was not kept";
  return false;
}
