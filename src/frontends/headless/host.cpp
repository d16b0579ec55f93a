// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "frontends/common/end_signals.h"
#include "frontends/common/run_host.h"
#include "frontends/common/say.h"
#include "frontends/common/shown_text.h"
#include "frontends/common/trace_file.h"
#include "frontends/common/wav_writer.h"
#include "frontends/headless/recording.h"
#include "frontends/headless/run_files.h"
#include "frontends/headless/script.h"
#include "frontends/headless/snapshot.h"
#include "platform/fm_chip.h"
#include "platform/host.h"
#include "presentation/program.h"

namespace {

// The script ended while the magazine waits for a key: no run goes on for ever.
constexpr int kScriptEndedStatus = 3;

// An ending signal (SIGINT, SIGTERM, SIGHUP, ...) once one has come: the run
// ends at its next step.
std::atomic<int> quit_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "written by a signal handler");

void OnQuit(int signal_number) { quit_signal.store(signal_number); }

class HeadlessHost final : public pc::Host {
 public:
  HeadlessHost(const CommonOptions& common, const HeadlessOptions& options, Script script)
      : common_(common), options_(options), script_(std::move(script)) {}

  bool Open(std::string& error) {
    // The recording first: its checks (extension, codecs) come before any file is made.
    if (!options_.record.path.empty() &&
        !recorder_.Open(options_.record.path, options_.record.width, options_.record.height, pc::kFmSampleRate,
                        error)) {
      return false;
    }
    if (!trace_.Open(common_.trace_path, error) ||
        (!options_.audio_path.empty() && !wav_.Open(options_.audio_path, pc::kFmSampleRate, 2, error))) {
      recorder_.Discard();
      return false;
    }
    return true;
  }

  uint64_t NowUs() override { return now_us_; }

  void WaitUntil(uint64_t us) override {
    while (now_us_ < us) {
      CheckWayOut();
      if (recorder_.IsOpen() && now_us_ >= next_picture_us_) TakePicture();
      const uint64_t tick_us = pc::TickTimeUs(ticks_run_ + 1);
      uint64_t step = std::min(us, tick_us);
      if (waiting_ == Waiting::kRun) step = std::min(step, run_end_us_);
      if (recorder_.IsOpen()) step = std::min(step, next_picture_us_);
      RenderAudioTo(step);
      now_us_ = step;
      if (now_us_ >= tick_us) {
        ++ticks_run_;
        pc::RunTimerTick();
      }
      if (waiting_ == Waiting::kRun && now_us_ >= run_end_us_) RunCommands();
    }
  }

  void WaitForKey(uint64_t next_tick_us) override {
    CheckWayOut();
    switch (waiting_) {
      case Waiting::kIdle:
        RunCommands();
        break;
      case Waiting::kRun:
        // A run that is over (`run 0`, or one that ended at this very moment)
        // hands over to the next command; time cannot move towards it.
        if (now_us_ >= run_end_us_) {
          RunCommands();
        } else {
          WaitUntil(std::min(next_tick_us, run_end_us_));
        }
        break;
      case Waiting::kEnd:
        Say("the magazine waits for a key and the script has ended");
        pc::Terminate(kScriptEndedStatus);
    }
  }

  void Poll() override { CheckWayOut(); }

  void Trace(uint64_t us, const std::string& event) override {
    trace_.Write(us, event);
  }

  void Ending(int /*status*/) override {
    ending_ = true;
    // An idle or run that was still under way did not get to its end either.
    const size_t not_run = lines_ - lines_run_ + (waiting_ != Waiting::kEnd ? 1 : 0);
    if (not_run > 0) {
      Say("the magazine ended with %zu script command%s not run", not_run, not_run == 1 ? "" : "s");
    }
    if (!snapshot_failed_) Snap("final");
    RenderAudioTo(now_us_);
    if (wav_.IsOpen()) {
      std::string error;
      if (!wav_.Close(error)) {
        Say("%s", error.c_str());
        pc::NoteOutputFailure();
      }
    }
    if (recorder_.IsOpen()) {
      // What the program left on the screen is the next retrace's picture,
      // when that retrace began before the end.
      if (pc::RetraceStartUs(picture_frame_) < now_us_) TakePicture();
      std::string error;
      if (!recorder_.Finish(now_us_, error) && !recording_failed_) {
        Say("cannot finish the recording: %s", error.c_str());
        pc::NoteOutputFailure();
      }
    }
  }

  void Exiting(int /*status*/) override { trace_.Close(); }

  // Carries out commands until one that lets the magazine run (idle, run) or the end.
  void RunCommands() {
    waiting_ = Waiting::kEnd;
    while (next_ < script_.commands.size()) {
      const ScriptCommand& command = script_.commands[next_];
      if (++done_of_next_ == command.repeat) {
        ++next_;
        done_of_next_ = 0;
      }
      ++lines_run_;
      switch (command.kind) {
        case ScriptCommand::Kind::kKeys:
          for (uint32_t k = 0; k < command.count; ++k) pc::PushKey(script_.keys[command.first + k]);
          break;
        case ScriptCommand::Kind::kSnap:
          if (!Snap(script_.NameOf(command))) pc::Terminate(pc::kOutputFailedStatus);
          break;
        case ScriptCommand::Kind::kIdle:
          waiting_ = Waiting::kIdle;
          return;
        case ScriptCommand::Kind::kRun:
          waiting_ = Waiting::kRun;
          run_end_us_ = now_us_ + uint64_t{command.RunMs()} * 1000;
          return;
      }
    }
  }

 private:
  enum class Waiting : uint8_t { kIdle, kRun, kEnd };

  // A signal, or an output that could not be written, ends the run here.
  void CheckWayOut() {
    if (ending_) return;
    if (const int s = quit_signal.load(); s != 0) pc::TerminateBySignal(s);
    if (pc::OutputFailed()) pc::Terminate(pc::kOutputFailedStatus);
  }

  bool Snap(const std::string& name) {
    std::string error;
    if (WriteSnapshot(options_.snapshot_dir, name, error)) return true;
    Say("cannot write snapshot '%s': %s", name.c_str(), error.c_str());
    snapshot_failed_ = true;
    pc::NoteOutputFailure();
    return false;
  }

  // The screen at the end of a retrace (after the program's work at that very
  // moment: a wait for the retrace returns then) is the picture of that frame.
  void TakePicture() {
    if (!recorder_.Picture(pc::CurrentScreen(), picture_frame_)) RecordingFailed();
    ++picture_frame_;
    next_picture_us_ = pc::RetraceEndUs(picture_frame_);
  }

  // Said once; the run then ends (status 4), and half a recording is not kept.
  void RecordingFailed() {
    if (recording_failed_) return;
    recording_failed_ = true;
    Say("cannot record to %s: %s; the recording was not kept", ShownPath(options_.record.path).c_str(),
        recorder_.Error().c_str());
    pc::NoteOutputFailure();
  }

  void RenderAudioTo(uint64_t us) {
    const auto to_wav = [this] { return wav_.IsOpen() && !audio_failed_; };
    const auto to_video = [this] { return recorder_.IsOpen() && !recording_failed_; };
    const uint64_t target = us * pc::kFmSampleRate / 1000000;
    while (audio_frames_ < target && (to_wav() || to_video())) {
      int16_t buffer[2 * 1024];
      const int frames = static_cast<int>(std::min<uint64_t>(1024, target - audio_frames_));
      pc::RenderFm(buffer, frames);
      if (common_.mute) std::fill(buffer, buffer + 2 * frames, int16_t{0});
      audio_frames_ += static_cast<uint64_t>(frames);
      if (to_wav() && !wav_.Write(buffer, static_cast<size_t>(2 * frames))) {
        audio_failed_ = true;  // said when the file is closed
        pc::NoteOutputFailure();
      }
      if (to_video() && !recorder_.Sound(buffer, frames)) RecordingFailed();
    }
  }

  const CommonOptions& common_;
  const HeadlessOptions& options_;
  Script script_;
  size_t lines_ = script_.Lines();
  size_t next_ = 0;            // the command under way
  uint32_t done_of_next_ = 0;  // how many times it was carried out already
  size_t lines_run_ = 0;
  Waiting waiting_ = Waiting::kEnd;
  uint64_t now_us_ = 0;
  uint64_t run_end_us_ = 0;
  uint64_t ticks_run_ = 0;
  uint64_t audio_frames_ = 0;
  bool snapshot_failed_ = false;
  bool audio_failed_ = false;
  bool ending_ = false;
  TraceFile trace_;
  WavWriter wav_;
  Recording recorder_;
  uint64_t picture_frame_ = 0;    // the next frame to record; frame 0 is the screen as time leaves 0
  uint64_t next_picture_us_ = 0;  // when it is taken: the end of its retrace
  bool recording_failed_ = false;
};

// GVH_HEAP_LIMIT=BYTES caps the program's heap, so that a test can make it run out.
bool ReadHeapLimit(std::optional<uint32_t>& limit, std::string& error) {
  const char* text = std::getenv("GVH_HEAP_LIMIT");
  if (text == nullptr || *text == '\0') return true;
  char* end = nullptr;
  errno = 0;
  const unsigned long long bytes = std::strtoull(text, &end, 10);
  if (*end != '\0' || errno != 0 || *text == '-' || bytes > std::numeric_limits<uint32_t>::max()) {
    error = "GVH_HEAP_LIMIT is not a number of bytes: " + Shown(text);
    return false;
  }
  limit = static_cast<uint32_t>(bytes);
  return true;
}

// Everything a run needs is checked before any output is opened.
bool CheckRun(const CommonOptions& common, const HeadlessOptions& options, Script& script,
              std::optional<uint32_t>& heap_limit,
              std::string& error) {
  std::string text;
  if (!ReadScript(options.script_path, text, error)) return false;
  ScriptError script_error;
  if (!ParseScript(text, script, script_error)) {
    error = ShownPath(options.script_path) + ":" + std::to_string(script_error.line) + ": " + script_error.reason;
    return false;
  }
  struct stat info {};
  if (::stat(options.snapshot_dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      ::access(options.snapshot_dir.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write snapshots to " + ShownPath(options.snapshot_dir);
    return false;
  }
  if (!ReadHeapLimit(heap_limit, error)) return false;
  std::set<std::string> snapshot_names{"final"};
  snapshot_names.insert(script.names.begin(), script.names.end());
  return RefuseSharedFiles(common, options, snapshot_names, error);
}

}  // namespace

int RunHeadless(const CommonOptions& common, const HeadlessOptions& options) {
  Script script;
  std::optional<uint32_t> heap_limit;
  std::string error;
  if (!CheckRun(common, options, script, heap_limit, error)) {
    Say("%s", error.c_str());
    return kUsageErrorStatus;
  }
  // A signal that was ignored when the run began (nohup, a shell's background
  // job) stays ignored.
  CatchEndingSignals(OnQuit, 0, IgnoredSignals::kLeaveIgnored);
  HeadlessHost& host = MakeRunHost<HeadlessHost>(common, options, std::move(script));
  if (!host.Open(error)) {
    Say("%s", error.c_str());
    return kUsageErrorStatus;
  }
  pc::SetStartTimeOfDay(options.clock_s);
  pc::AttachHost(&host);
  pc::ResetMachine();
  if (heap_limit) pc::SetHeapLimit(*heap_limit);
  host.RunCommands();
  RunProgram();
}
