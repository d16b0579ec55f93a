// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// --record=FILE: a headless run as a video file with its sound, made with
// FFmpeg's libraries. The container and codecs follow FILE's extension
// (format.h); pictures are drawn as the window draws them
// (picture.h) and timed on the virtual clock by retrace
// (video.h); the sound is the samples --audio writes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/host.h"

class Recorder {
 public:
  Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder();

  // Checks the extension and the codecs, then creates the file and writes its
  // header; false with a reason, leaving no file, when any of it fails.
  bool Open(const std::string& path, int width, int height, int audio_rate, std::string& error);
  bool IsOpen() const;
  // Closes and removes the file that Open made (the run did not start).
  void Discard();
  // The screen at the end of retrace `frame` (the picture shown from that
  // retrace on); a picture only when it changed.
  bool Picture(const pc::Screen& screen, uint64_t frame);
  // Stereo frames at `audio_rate`, in order from the run's start.
  bool Sound(const int16_t* samples, int frames);
  // Ends the file at `end_us` of the virtual clock; a playable file even after
  // an error, up to it. False with the first error of the whole recording.
  bool Finish(uint64_t end_us, std::string& error);
  // The first error while recording; empty while all is well.
  std::string Error() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
