// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/recording.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <vector>

#include "frontends/headless/record/module.h"

#ifndef GVH_RECORD_MODULE
#define GVH_RECORD_MODULE ""
#endif

namespace {

// The folder the running program is in, from the kernel (so wherever it was
// installed, whatever prefix).
std::string ProgramFolder() {
  std::vector<char> path(PATH_MAX + 1);
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), PATH_MAX);
  if (length <= 0) return "";
  std::string program(path.data(), static_cast<size_t>(length));
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? "" : program.substr(0, slash);
}

// Where the module may be: installed, at its path relative to the program's
// folder (GVH_RECORD_MODULE: lib/glimmervoxhaven/ beside games/); in the build
// tree, beside the program.
std::vector<std::string> ModuleCandidates() {
  const std::string folder = ProgramFolder();
  if (folder.empty()) return {};
  const std::string relative = GVH_RECORD_MODULE;
  const std::string name = relative.substr(relative.rfind('/') + 1);
  return {folder + "/" + relative, folder + "/" + name};
}

// The module opened once and kept for the run (its code stays in use).
RecorderModuleMakeFunction LoadModule(std::string& error) {
  static RecorderModuleMakeFunction make = nullptr;
  if (make != nullptr) return make;
  std::string reasons;
  for (const std::string& path : ModuleCandidates()) {
    if (::access(path.c_str(), F_OK) != 0) continue;
    // Global, as if linked: FFmpeg's libraries behind it are then found by name
    // by whatever looks for them in the process (an LD_PRELOAD wrapper's RTLD_NEXT).
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (module == nullptr) {
      reasons += std::string("; ") + ::dlerror();
      continue;
    }
    const auto version = reinterpret_cast<RecorderModuleVersionFunction>(::dlsym(module, kRecorderModuleVersionSymbol));
    const auto maker = reinterpret_cast<RecorderModuleMakeFunction>(::dlsym(module, kRecorderModuleMakeSymbol));
    if (version == nullptr || maker == nullptr || std::strcmp(version(), GVH_VERSION) != 0) {
      reasons += "; " + path + " is not this version's recorder module";
      ::dlclose(module);
      continue;
    }
    make = maker;
    return make;
  }
  error = "cannot record: the recorder module is missing (looked for " +
          (ModuleCandidates().empty() ? std::string("it beside the program") : ModuleCandidates().front()) + ")" +
          reasons;
  return nullptr;
}

}  // namespace

bool RecordingBuiltIn() { return GVH_RECORD_MODULE[0] != '\0'; }

Recording::Recording() = default;
Recording::~Recording() = default;

bool Recording::Open(const std::string& path, int width, int height, int audio_rate, std::string& error) {
  if (!RecordingBuiltIn()) {
    error = "--record: this glimmervoxhaven was built without recording (GVH_RECORD=OFF)";
    return false;
  }
  const RecorderModuleMakeFunction make = LoadModule(error);
  if (make == nullptr) return false;
  recorder_.reset(make());
  if (recorder_->Open(path, width, height, audio_rate, error)) return true;
  recorder_.reset();
  return false;
}

bool Recording::IsOpen() const { return recorder_ != nullptr && recorder_->IsOpen(); }

void Recording::Discard() {
  if (recorder_ != nullptr) recorder_->Discard();
}

bool Recording::Picture(const pc::Screen& screen, uint64_t frame) {
  return recorder_ != nullptr && recorder_->Picture(screen, frame);
}

bool Recording::Sound(const int16_t* samples, int frames) {
  return recorder_ != nullptr && recorder_->Sound(samples, frames);
}

bool Recording::Finish(uint64_t end_us, std::string& error) {
  if (recorder_ == nullptr) return true;
  return recorder_->Finish(end_us, error);
}

std::string Recording::Error() const { return recorder_ != nullptr ? recorder_->Error() : std::string(); }
