// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// --record as the headless front-end sees it: the Recorder's verbs, done by the
// recorder module, which is opened (with FFmpeg's libraries behind it) only
// when a recording is asked for, so a run without one loads none of them. In
// a build without recording (GVH_RECORD=OFF) Open says so.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/host.h"

class RecorderModule;

class Recording {
 public:
  Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
  ~Recording();

  // Opens the module, then the recording (record/recorder.h says what each
  // verb does); false with a reason when the module or the recording cannot.
  bool Open(const std::string& path, int width, int height, int audio_rate, std::string& error);
  bool IsOpen() const;
  void Discard();
  bool Picture(const pc::Screen& screen, uint64_t frame);
  bool Sound(const int16_t* samples, int frames);
  bool Finish(uint64_t end_us, std::string& error);
  std::string Error() const;

 private:
  std::unique_ptr<RecorderModule> recorder_;
};

// Whether this program was built with recording.
bool RecordingBuiltIn();
