// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The recorder module's entry points: a Recorder behind RecorderModule.
#include "frontends/headless/record/module.h"

#include "frontends/headless/record/recorder.h"

namespace {

// Each call goes straight to the one Recorder held by value, so the recording's state, its errors
// and any order of calls are the Recorder's own, and deleting the object through RecorderModule
// destroys it too. The C functions at the end give the version and make the object.
class ModuleRecorder final : public RecorderModule {
 public:
  bool Open(const std::string& path, int width, int height, int audio_rate, std::string& error) override {
    return recorder_.Open(path, width, height, audio_rate, error);
  }
  bool IsOpen() const override { return recorder_.IsOpen(); }
  void Discard() override { recorder_.Discard(); }
  bool Picture(const pc::Screen& screen, uint64_t frame) override { return recorder_.Picture(screen, frame); }
  bool Sound(const int16_t* samples, int frames) override { return recorder_.Sound(samples, frames); }
  bool Finish(uint64_t end_us, std::string& error) override { return recorder_.Finish(end_us, error); }
  std::string Error() const override { return recorder_.Error(); }

 private:
  Recorder recorder_;
};

}  // namespace

// C linkage keeps the name unmangled and default visibility keeps it exported, so it must stay
// equal to kRecorderModuleVersionSymbol.
extern "C" __attribute__((visibility("default"))) const char* gvh_recorder_module_version() {
  return GVH_VERSION;
}

extern "C" __attribute__((visibility("default"))) RecorderModule* gvh_make_recorder() {
  return new ModuleRecorder();
}
