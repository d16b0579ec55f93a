// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// What the recorder module (built apart over FFmpeg's libraries and opened
// only when --record is given) offers the program: the Recorder's verbs behind
// an interface, made by one C function the program looks up. The program and
// the module are built together; the version they were built as must match.
#pragma once
#include <cstdint>
#include <string>

#include "platform/host.h"

class RecorderModule {
 public:
  virtual ~RecorderModule() = default;
  virtual bool Open(const std::string& path, int width, int height, int audio_rate, std::string& error) = 0;
  virtual bool IsOpen() const = 0;
  virtual void Discard() = 0;
  virtual bool Picture(const pc::Screen& screen, uint64_t frame) = 0;
  virtual bool Sound(const int16_t* samples, int frames) = 0;
  virtual bool Finish(uint64_t end_us, std::string& error) = 0;
  virtual std::string Error() const = 0;
};

// The names the program looks up in the module.
inline constexpr const char* kRecorderModuleVersionSymbol = "gvh_recorder_module_version";
inline constexpr const char* kRecorderModuleMakeSymbol = "gvh_make_recorder";
extern "C" {
// The program's version the module was built as (project(VERSION)).
using RecorderModuleVersionFunction = const char* (*)();
// A new recorder, owned by the caller (delete it).
using RecorderModuleMakeFunction = RecorderModule* (*)();
}
