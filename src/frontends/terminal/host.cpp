// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/host.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

#include "frontends/common/audio_out.h"
#include "frontends/common/host_keys.h"
#include "frontends/common/run_host.h"
#include "frontends/common/say.h"
#include "frontends/common/screenshot.h"
#include "frontends/common/trace_file.h"
#include "frontends/common/volume_key.h"
#include "frontends/terminal/input.h"
#include "frontends/terminal/kitty.h"
#include "frontends/terminal/mode.h"
#include "frontends/terminal/output.h"
#include "frontends/terminal/picture.h"
#include "frontends/terminal/probe.h"
#include "frontends/terminal/title_note.h"
#include "platform/host.h"
#include "presentation/program.h"

namespace {

constexpr int kNeededColumns = 80;
constexpr int kNeededRows = 25;
// The keyboard is read at most this often while the program computes.
constexpr uint64_t kInputPumpUs = 1000;
// A synchronised update (DEC private mode 2026).
const std::string kFrameStart = "\x1b[?2026h", kFrameEnd = "\x1b[?2026l";

// Takes Ctrl+Z out of `keys`; true when it was there.
bool TakeSuspendKeys(std::vector<pc::Key>& keys) {
  const auto is_suspend = [](pc::Key k) { return k.character == kSuspendKey.character && k.scan == kSuspendKey.scan; };
  const auto end = std::remove_if(keys.begin(), keys.end(), is_suspend);
  const bool found = end != keys.end();
  keys.erase(end, keys.end());
  return found;
}

uint64_t MonotonicUs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000 + static_cast<uint64_t>(t.tv_nsec) / 1000;
}

uint32_t LocalTimeOfDaySeconds() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

// What was last drawn, to tell whether the screen changed since.
struct ScreenCopy {
  pc::VideoMode mode = pc::VideoMode::kText;
  bool blink = false;
  pc::CursorState cursor{};
  std::array<uint8_t, 768> dac{};
  std::vector<uint8_t> memory;  // the text page, or the frame buffer in mode 13h

  bool Matches(const pc::Screen& s) const {
    const uint8_t* now = s.mode == pc::VideoMode::kGraphics ? s.pixels : s.text;
    const size_t size = s.mode == pc::VideoMode::kGraphics ? pc::kFrameBytes : pc::kTextPageBytes;
    return mode == s.mode && blink == s.blink && cursor.column == s.cursor.column &&
           cursor.row == s.cursor.row && cursor.start_line == s.cursor.start_line &&
           cursor.end_line == s.cursor.end_line && dac == *s.dac && memory.size() == size &&
           std::memcmp(memory.data(), now, size) == 0;
  }
  void Take(const pc::Screen& s) {
    mode = s.mode;
    blink = s.blink;
    cursor = s.cursor;
    dac = *s.dac;
    const uint8_t* now = s.mode == pc::VideoMode::kGraphics ? s.pixels : s.text;
    memory.assign(now, now + (s.mode == pc::VideoMode::kGraphics ? pc::kFrameBytes : pc::kTextPageBytes));
  }
};

class TerminalHost final : public pc::Host {
 public:
  TerminalHost(const CommonOptions& common, const TerminalOptions& options)
      : common_(common), options_(options), start_us_(MonotonicUs()) {}

  // Sound first, so that the line about a missing device lands on the normal
  // screen and stays readable. The sound libraries' own complaints (ALSA writes
  // several lines to stderr) are kept off the terminal; one line of ours says it.
  void StartAudio() {
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    const bool sound = StartAudioOut(common_.mute);
    if (saved >= 0 && null >= 0) ::dup2(saved, STDERR_FILENO);
    if (saved >= 0) ::close(saved);
    if (null >= 0) ::close(null);
    if (!sound) Say("no sound device; the magazine runs silent");
  }

  bool Open(std::string& error) {
    if (!trace_.Open(common_.trace_path, error)) return false;
    if (!EnterTerminalMode(error)) return false;
    std::string typed;
    // The screen as it stands (the text page after the reset) while the terminal is asked.
    look_ = FindLook(options_.pictures, typed, answer_awaited_, [this](const TermLook& look) {
      ReadSize();
      const DrawnArea area = AreaFor(columns_, rows_);
      output_.origin_column = area.left;
      output_.origin_row = area.top;
      std::string out = "\x1b[0m\x1b[2J";
      EncodeFrame(output_, ComposeFrame(pc::CurrentScreen(), area.columns, area.rows, look), out, look);
      WriteFrame(out);
    });
    Forget();  // drawn again with what the answers say
    DecodeBytes(decoder_, reinterpret_cast<const uint8_t*>(typed.data()), typed.size(), keys_);
    const bool suspend = TakeSuspendKeys(keys_);
    for (const pc::Key key : keys_) pc::PushKey(key);
    start_us_ = MonotonicUs();
    ReadSize();
    if (suspend) SuspendTerminal();  // typed while the terminal was asked
    return true;
  }

  uint64_t NowUs() override { return MonotonicUs() - start_us_ - paused_us_; }

  void WaitUntil(uint64_t us) override {
    for (;;) {
      const uint64_t now = NowUs();
      if (Service(now, true) || now >= us) return;
      if (Sleep(Deadline(now, us))) {
        if (Service(NowUs(), true)) return;
      }
    }
  }

  void WaitForKey(uint64_t next_tick_us) override {
    const uint64_t now = NowUs();
    if (Service(now, true) || now >= next_tick_us) return;
    Sleep(Deadline(now, next_tick_us));
    Service(NowUs(), true);
  }

  void Poll() override {
    const uint64_t now = NowUs();
    if (now < next_pump_us_) return;
    Service(now, false);
  }

  void Trace(uint64_t us, const std::string& event) override {
    trace_.Write(us, event);
  }

  // Said after the run, with the screenshots' notes: the screen is the magazine's meanwhile.
  void Note(const std::string& line) override { screenshot_notes_.push_back(line); }

  void Exiting(int /*status*/) override {
    StopAudioOut();
    Write(EndTitleNote(title_note_, UINT64_MAX));
    const pc::Screen screen = pc::CurrentScreen();
    if (!interrupted_ && terminal_alive_ && screen.mode == pc::VideoMode::kText) {
      // The last text page stays on the normal screen, the prompt below it.
      const TermFrame page = ComposeFrame(screen, kNeededColumns, kNeededRows, look_);
      LeaveTerminalMode();
      Write(EncodeInline(page, RowsToKeep(page), look_));
    } else {
      LeaveTerminalMode();
    }
    // Where the screenshots went, now that the screen is no longer the magazine's.
    for (const std::string& note : screenshot_notes_) Say("%s", note.c_str());
    trace_.Close();
  }

 private:
  // Signals, timer ticks, keys and the frame; true when keys were put into
  // the buffer (a wait ends early then).
  bool Service(uint64_t now, bool waiting) {
    TakeSignals();
    RunClockTicks(now);
    next_pump_us_ = now + kInputPumpUs;
    const bool keys = PumpInput();
    const uint64_t frame = pc::FrameAt(now);
    // While the program works without waiting, a frame goes out when one was
    // missed; when it waits, its screen is complete and goes out at the next retrace.
    const bool due = waiting ? frame > presented_frame_ : frame > presented_frame_ + 1;
    if (due && now >= next_present_us_) Present(frame, now);
    return keys;
  }

  // The earliest moment a sleep must end before `until`.
  uint64_t Deadline(uint64_t now, uint64_t until) {
    uint64_t deadline = until;
    deadline = std::min(deadline, NextClockTickUs());
    if (!copy_.Matches(pc::CurrentScreen())) {
      deadline = std::min(deadline, std::max(pc::RetraceStartUs(presented_frame_ + 1), next_present_us_));
    }
    if (DecodePending(decoder_)) {
      deadline = std::min(deadline, AnswerAwaited(now) ? kAnswerDeadlineUs : last_byte_us_ + kEscapeTimeoutUs);
    }
    if (ComposePending(decoder_)) deadline = std::min(deadline, last_byte_us_ + kComposeTimeoutUs);
    return std::max(deadline, now);
  }

  // Sleeps until `until` (the run's clock) or until input or a signal comes;
  // true when woken by them.
  bool Sleep(uint64_t until) {
    const uint64_t now = NowUs();
    const uint64_t wait_us = until > now ? until - now : 0;
    trace_.Flush();  // the trace is current whenever the program waits
    timespec timeout{static_cast<time_t>(wait_us / 1000000), static_cast<long>(wait_us % 1000000) * 1000};
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    const int ready = ::ppoll(fds, SignalWakeFd() >= 0 ? 2 : 1, &timeout, nullptr);
    if (ready <= 0) return false;
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) Hangup();
    return true;
  }

  void TakeSignals() {
    DrainSignalWake();
    if (const int quit = TakeQuitSignal(); quit != 0) EndBySignal(quit);
    if (TakeContinued()) {
      paused_us_ += TakeStoppedUs();  // the magazine's clock stood still with the process
      ReapplyTerminalMode();
      Forget();
    }
    if (TakeResized() || columns_ == 0) {
      ReadSize();
      Forget();
    }
    if (columns_ < kNeededColumns || rows_ < kNeededRows) WaitForRoom();
  }

  // A signal ends the run, without the closing page. SIGHUP says the terminal
  // is gone: nothing more is written to it.
  [[noreturn]] void EndBySignal(int signal_number) {
    if (signal_number == SIGHUP) terminal_alive_ = false;
    interrupted_ = true;
    pc::TerminateBySignal(signal_number);
  }

  // The terminal went away: nothing more can be shown or read. It ends as
  // the hang-up signal that comes with it would.
  [[noreturn]] void Hangup() { EndBySignal(SIGHUP); }

  void ReadSize() {
    if (!TerminalSize(columns_, rows_)) {
      columns_ = kNeededColumns;
      rows_ = kNeededRows;
    }
  }

  // Too small a terminal: a message, and the magazine's clock stands still
  // until the terminal is large enough. Ctrl+C here ends the run.
  void WaitForRoom() {
    const uint64_t paused_at = MonotonicUs();
    while (columns_ < kNeededColumns || rows_ < kNeededRows) {
      ShowTooSmall();
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
      const int ready = ::ppoll(fds, SignalWakeFd() >= 0 ? 2 : 1, nullptr, nullptr);
      DrainSignalWake();
      if (const int quit = TakeQuitSignal(); quit != 0) EndBySignal(quit);
      if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) Hangup();
      if (TakeContinued()) {
        TakeStoppedUs();  // (counted in the pause already)
        ReapplyTerminalMode();
      }
      uint8_t bytes[256];
      ssize_t n;
      bool suspend = false;
      while ((n = ::read(STDIN_FILENO, bytes, sizeof bytes)) > 0) {
        if (std::memchr(bytes, 3, static_cast<size_t>(n)) != nullptr) EndBySignal(SIGINT);  // Ctrl+C, read raw
        suspend = suspend || std::memchr(bytes, kSuspendKey.character, static_cast<size_t>(n)) != nullptr;
      }
      if (suspend) SuspendTerminal();  // and the terminal's suspend key
      TakeResized();
      ReadSize();
    }
    paused_us_ += MonotonicUs() - paused_at;
    decoder_ = InputDecoder{};
    answer_awaited_ = false;  // what came meanwhile was read and dropped
    Forget();
  }

  // The terminal was still answering the probe when it ended: until its
  // primary attributes come, or the deadline, its bytes are told from keys
  // by their sequences alone, however slowly they come.
  bool AnswerAwaited(uint64_t now) {
    if (answer_awaited_ && (decoder_.primary_answers > 0 || now >= kAnswerDeadlineUs)) answer_awaited_ = false;
    return answer_awaited_;
  }

  // What the terminal shows is not known any more: the next frame clears the
  // screen (pictures included) and draws everything.
  void Forget() {
    ForgetTerminal(output_);
    picture_ = PictureOutput{};
    copy_ = ScreenCopy{};
    clear_screen_ = true;
  }

  void ShowTooSmall() { Write(TooSmallMessage(columns_, rows_, kNeededColumns, kNeededRows)); }

  bool PumpInput() {
    keys_.clear();
    uint8_t bytes[256];
    ssize_t n;
    while ((n = ::read(STDIN_FILENO, bytes, sizeof bytes)) > 0) {
      DecodeBytes(decoder_, bytes, static_cast<size_t>(n), keys_);
      last_byte_us_ = NowUs();
    }
    if (n < 0 && errno == EIO) Hangup();
    const uint64_t now = NowUs();
    if (DecodePending(decoder_) && !AnswerAwaited(now) && now >= last_byte_us_ + kEscapeTimeoutUs) {
      DecodeTimeout(decoder_, keys_);
    }
    if (ComposePending(decoder_) && now >= last_byte_us_ + kComposeTimeoutUs) ComposeTimeout(decoder_, keys_);
    if (TakeSuspendKeys(keys_)) {
      SuspendTerminal();  // back here once the job runs again (or was never stopped)
      TakeSignals();
    }
    for (const HostKey key : TakeHostKeys(keys_)) {
      if (key == HostKey::kScreenshot) {
        screenshot_notes_.push_back(TakeScreenshot());
      } else {
        Write(ShowTitleNote(title_note_, RunVolumeKey(key), NowUs()));
      }
    }
    Write(EndTitleNote(title_note_, NowUs()));
    for (const pc::Key key : keys_) pc::PushKey(key);
    return !keys_.empty();
  }

  // The terminal sets the pace: a frame that took time T to write (the
  // terminal or the link behind it was full) is followed by one no sooner than
  // T later, so the program never spends more than half its time writing.
  void Present(uint64_t frame, uint64_t now) {
    const pc::Screen screen = pc::CurrentScreen();
    if (copy_.Matches(screen)) return;
    copy_.Take(screen);
    std::string out;
    const bool image = screen.mode == pc::VideoMode::kGraphics &&
                       (look_.pictures == PictureMode::kSixel || look_.pictures == PictureMode::kKitty);
    if (!image && picture_.shown) {
      DropPicture(picture_, look_, out);
      ForgetTerminal(output_);
    }
    if (clear_screen_) {
      out += look_.pictures == PictureMode::kKitty ? "\x1b[0m\x1b[2J" + std::string(kKittyDeleteAll) : "\x1b[0m\x1b[2J";
      clear_screen_ = false;
    }
    // A terminal larger than the largest drawn area gets it centred.
    const DrawnArea area = AreaFor(columns_, rows_);
    output_.origin_column = picture_.origin_column = area.left;
    output_.origin_row = picture_.origin_row = area.top;
    EncodeFrame(output_, ComposeFrame(screen, area.columns, area.rows, look_), out, look_);
    if (image) {
      EncodePicture(picture_, screen, look_, area.columns, area.rows, out);
      output_.at_column = output_.at_row = -1;  // an image moves the cursor
    }
    WriteFrame(out);
    const uint64_t written = NowUs();
    next_present_us_ = written + (written - now);
    presented_frame_ = frame;
  }

  // A frame's bytes as one synchronised update: terminals that know it show
  // the frame at once, and are out of the update before the program waits.
  // (One cut off stays open for the way out to end.)
  void WriteFrame(const std::string& bytes) {
    if (bytes.empty()) return;
    MarkFrameOpen(true);
    if (Write(kFrameStart + bytes + kFrameEnd)) MarkFrameOpen(false);
  }

  // A stop in the middle leaves the rest of the frame unwritten: the shell
  // has the screen, and the whole frame is drawn anew on SIGCONT. An ending
  // signal stops the wait for a terminal that does not read; on the way out
  // after one, the wait is bounded. True when all of it went out.
  bool Write(const std::string& bytes) {
    if (!terminal_alive_ || TerminalSuspended() || bytes.empty()) return bytes.empty();
    const WriteEnd end = WriteTerminal(bytes, interrupted_ ? kLeaveDeadlineMs : -1);
    if (end == WriteEnd::kGone) terminal_alive_ = false;
    if (end != WriteEnd::kAll) NoteOutputCut();
    return end == WriteEnd::kAll;
  }

  const CommonOptions& common_;
  const TerminalOptions& options_;
  TraceFile trace_;
  uint64_t start_us_ = 0;
  uint64_t paused_us_ = 0;
  uint64_t next_pump_us_ = 0;
  uint64_t last_byte_us_ = 0;
  uint64_t presented_frame_ = 0;
  uint64_t next_present_us_ = 0;
  int columns_ = 0, rows_ = 0;
  bool terminal_alive_ = true;
  bool interrupted_ = false;  // ended by a signal or from the size message: no closing page
  InputDecoder decoder_;
  bool answer_awaited_ = false;
  std::vector<pc::Key> keys_;
  std::vector<std::string> screenshot_notes_;  // said on standard error after the run (other notes too)
  TermLook look_;
  TermOutput output_;
  PictureOutput picture_;
  bool clear_screen_ = true;
  ScreenCopy copy_;
  TitleNote title_note_;
};

}  // namespace

int RunTerminal(const CommonOptions& common, const TerminalOptions& options) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    Say("the terminal front-end needs a terminal on standard input and output");
    return kUsageErrorStatus;
  }
  TerminalHost& host = MakeRunHost<TerminalHost>(common, options);
  pc::SetStartTimeOfDay(LocalTimeOfDaySeconds());
  pc::AttachHost(&host);
  pc::ResetMachine();  // before the audio thread renders the FM chip
  host.StartAudio();
  std::string error;
  if (!host.Open(error)) {
    StopAudioOut();
    pc::AttachHost(nullptr);
    Say("%s", error.c_str());
    return kUsageErrorStatus;
  }
  RunProgram();
}
