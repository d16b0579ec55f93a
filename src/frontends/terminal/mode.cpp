// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/mode.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "frontends/common/end_signals.h"

namespace {

// Alternate screen, autowrap off (the encoder places every cell itself), cursor hidden.
constexpr char kEnterSequence[] = "\x1b[?1049h\x1b[?7l\x1b[?25l";
// Default colours and cursor shape, autowrap on, cursor shown, the normal screen back.
constexpr char kLeaveSequence[] = "\x1b[0m\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l";
// The end of a synchronised update, sent on the way out only when a frame was
// cut off in the middle (a terminal logs an end without a start).
constexpr char kFrameEnd[] = "\x1b[?2026l";

constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// Stop the process by default: from outside (SIGTSTP), or on touching the
// terminal from the background (SIGTTIN, SIGTTOU).
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Lock-free atomics: the handlers write them, the main thread reads them.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free);
static struct {
  struct termios saved {};
  std::atomic<int> active{0};     // the terminal is ours and must be put back
  std::atomic<int> suspended{0};  // put back for a stop, not yet set up again
  std::atomic<int> quit_signal{0};
  std::atomic<int> resized{0};
  std::atomic<int> continued{0};
  std::atomic<int> frame_open{0};          // a synchronised update is being written
  std::atomic<uint64_t> stopped_us{0};     // time spent stopped, not yet taken
  char leave_extra[64] = {};  // RestoreOnLeave's bytes
  volatile sig_atomic_t leave_extra_length = 0;
  std::atomic<int> output_cut{0};  // a write stopped inside a sequence
  // Our own open file description of the terminal, non-blocking (the shell's,
  // on standard output, keeps its blocking mode).
  int out_fd = STDOUT_FILENO;
  int wake_pipe[2] = {-1, -1};
  bool handlers_installed = false;
  struct sigaction previous_crash[NSIG] {};
  alignas(16) char alternate_stack[64 * 1024] = {};
} state = {};

int64_t NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Waits until the terminal takes more, a signal wakes us, or `deadline_ms`
// (-1: none); true when it may take more.
bool WaitForOutputRoom(int64_t deadline_ms) {
  int timeout = -1;
  if (deadline_ms >= 0) {
    const int64_t left = deadline_ms - NowMs();
    if (left <= 0) return false;
    timeout = static_cast<int>(left);
  }
  pollfd fds[2] = {{state.out_fd, POLLOUT, 0}, {state.wake_pipe[0], POLLIN, 0}};
  const int ready = ::poll(fds, state.wake_pipe[0] >= 0 ? 2 : 1, timeout);
  if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
    char buffer[64];
    while (::read(state.wake_pipe[0], buffer, sizeof buffer) > 0) {
    }
  }
  return ready != 0 || deadline_ms < 0;
}

// Async-signal-safe (write, poll, clock_gettime; errno kept): as much as the
// terminal takes before the deadline.
void WriteRaw(const char* text, size_t length) {
  const int saved_errno = errno;
  const int64_t deadline_ms = NowMs() + kLeaveDeadlineMs;
  while (length > 0) {
    const ssize_t n = ::write(state.out_fd, text, length);
    if (n > 0) {
      text += n;
      length -= static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitForOutputRoom(deadline_ms)) break;
    } else {
      break;
    }
  }
  errno = saved_errno;
}

void Wake() {
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(state.wake_pipe[1], &byte, 1);
  errno = saved_errno;
}

void OnQuit(int signal_number) {
  state.quit_signal.store(signal_number);
  Wake();
}

void OnResize(int) {
  state.resized.store(1);
  Wake();
}

void OnContinue(int) {
  state.continued.store(1);
  Wake();
}

uint64_t MonotonicUs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);  // async-signal-safe
  return static_cast<uint64_t>(t.tv_sec) * 1000000 + static_cast<uint64_t>(t.tv_nsec) / 1000;
}

void WriteLeave() {
  // CAN ends a sequence or image the terminal was left inside.
  if (state.output_cut.load() != 0) WriteRaw("\x18", 1);
  if (state.frame_open.exchange(0) != 0) WriteRaw(kFrameEnd, sizeof kFrameEnd - 1);
  WriteRaw(kLeaveSequence, sizeof kLeaveSequence - 1);
  WriteRaw(state.leave_extra, static_cast<size_t>(state.leave_extra_length));
}

// The terminal as it was, with async-signal-safe calls only.
void PutTerminalBack() {
  WriteLeave();
  ::tcsetattr(STDIN_FILENO, TCSANOW, &state.saved);
}

// A stop: the terminal goes back to the shell first, then the process stops as
// the signal's default would have it. Afterwards the main thread sets the
// terminal up again (ReapplyTerminalMode): after SIGCONT, and also when the
// stop did not happen at all (a process group without a job-control shell
// above it discards it), lest the program run on with the terminal given away.
void OnStop(int signal_number) {
  const int saved_errno = errno;
  const uint64_t stopped_at = MonotonicUs();
  if (state.active.load() != 0 && state.suspended.exchange(1) == 0) PutTerminalBack();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  ::sigaction(signal_number, &stop, &ours);
  ::raise(signal_number);  // pending while this handler runs
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  ::pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);  // stopped here until SIGCONT
  ::sigaction(signal_number, &ours, nullptr);
  state.stopped_us.fetch_add(MonotonicUs() - stopped_at);
  state.continued.store(1);
  Wake();
  errno = saved_errno;
}

// A crash: put the terminal back with async-signal-safe calls only, then let
// the signal do what it did before (a core dump, or a sanitizer's report).
void OnCrash(int signal_number) {
  const int saved_errno = errno;
  if (state.active.exchange(0) != 0 && state.suspended.load() == 0) PutTerminalBack();
  ::sigaction(signal_number, &state.previous_crash[signal_number], nullptr);
  errno = saved_errno;
  ::raise(signal_number);
}

void Handle(int signal_number, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK;  // no SA_RESTART: a sleep or a blocked write ends at once
  ::sigaction(signal_number, &action, previous);
}

// A descriptor of the terminal of our own, so that writes to it can be
// non-blocking without changing the mode of the one the shell shares.
void OpenOutput() {
  struct stat out {};
  if (::fstat(STDOUT_FILENO, &out) != 0) return;
  char name[256];
  const bool named = ::ttyname_r(STDOUT_FILENO, name, sizeof name) == 0;
  for (const char* path : {static_cast<const char*>(named ? name : nullptr), "/proc/self/fd/1"}) {
    if (path == nullptr) continue;
    const int fd = ::open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == out.st_rdev) {
      state.out_fd = fd;
      return;
    }
    if (fd >= 0) ::close(fd);
  }
}

void InstallHandlers() {
  if (state.handlers_installed) return;
  state.handlers_installed = true;
  OpenOutput();
  if (::pipe(state.wake_pipe) == 0) {
    for (const int fd : state.wake_pipe) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  stack_t stack{};
  stack.ss_sp = state.alternate_stack;
  stack.ss_size = sizeof state.alternate_stack;
  ::sigaltstack(&stack, nullptr);  // a stack overflow still gets its terminal back
  CatchEndingSignals(OnQuit, SA_ONSTACK);
  Handle(SIGWINCH, OnResize, nullptr);
  Handle(SIGCONT, OnContinue, nullptr);
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  // While one stop is handled the others wait: a put-back from the background
  // then goes through instead of stopping midway.
  for (const int s : kStopSignals) sigaddset(&stop.sa_mask, s);
  stop.sa_flags = SA_ONSTACK;
  for (const int s : kStopSignals) ::sigaction(s, &stop, nullptr);
  for (const int s : kCrashSignals) Handle(s, OnCrash, &state.previous_crash[s]);
  std::atexit(LeaveTerminalMode);
}

void ApplyRawMode() {
  struct termios raw = state.saved;
  // Bytes as typed: no line editing or echo, no signals from Ctrl+C, Ctrl+Z or
  // Ctrl+\, no flow control from Ctrl+S/Ctrl+Q, Enter as CR. Output processing
  // stays as it was. Reads return at once with what is there.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  // From the background this stops the process (SIGTTOU) until it is in the
  // foreground again; the call is then made anew.
  while (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0 && errno == EINTR) {
  }
}

}  // namespace

bool EnterTerminalMode(std::string& error) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    error = "the terminal front-end needs a terminal on standard input and output";
    return false;
  }
  if (::tcgetattr(STDIN_FILENO, &state.saved) != 0) {
    error = "cannot read the terminal's settings";
    return false;
  }
  InstallHandlers();
  ApplyRawMode();
  state.active.store(1);
  WriteRaw(kEnterSequence, sizeof kEnterSequence - 1);
  return true;
}

void ReapplyTerminalMode() {
  if (state.active.load() == 0) return;
  ApplyRawMode();
  WriteRaw(kEnterSequence, sizeof kEnterSequence - 1);
  state.suspended.store(0);
}

void LeaveTerminalMode() {
  if (state.active.exchange(0) == 0) return;
  if (state.suspended.load() != 0) return;  // put back when it stopped, and not taken since
  WriteLeave();
  // At once: waiting for the output to drain would wait for ever on a
  // terminal that does not read. (Raw mode kept the output flags as they were.)
  ::tcsetattr(STDIN_FILENO, TCSANOW, &state.saved);
}

WriteEnd WriteTerminal(std::string_view bytes, int deadline_ms) {
  const int64_t deadline = deadline_ms >= 0 ? NowMs() + deadline_ms : -1;
  while (!bytes.empty()) {
    if (deadline < 0 && state.quit_signal.load() != 0) return WriteEnd::kSignal;
    if (state.suspended.load() != 0) return WriteEnd::kStopped;
    const ssize_t n = ::write(state.out_fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      if (!WaitForOutputRoom(deadline)) return WriteEnd::kDeadline;
    } else {
      return WriteEnd::kGone;
    }
  }
  return WriteEnd::kAll;
}

void NoteOutputCut() { state.output_cut.store(1); }

bool QuitSignalPending() { return state.quit_signal.load() != 0; }

bool TerminalSuspended() { return state.suspended.load() != 0; }

void SuspendTerminal() {
  // As the terminal's suspend character does with signals on: the whole job stops.
  ::kill(0, SIGTSTP);
}

void MarkFrameOpen(bool open) { state.frame_open.store(open ? 1 : 0); }

void RestoreOnLeave(const char* bytes) {
  const size_t length = std::strlen(bytes);
  const size_t at = static_cast<size_t>(state.leave_extra_length);
  if (at + length > sizeof state.leave_extra || std::strstr(state.leave_extra, bytes) != nullptr) return;
  std::memcpy(state.leave_extra + at, bytes, length);
  state.leave_extra_length = static_cast<sig_atomic_t>(at + length);
}

bool TerminalSize(int& columns, int& rows) {
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

int TakeQuitSignal() { return state.quit_signal.exchange(0); }

bool TakeResized() { return state.resized.exchange(0) != 0; }

bool TakeContinued() { return state.continued.exchange(0) != 0; }

uint64_t TakeStoppedUs() { return state.stopped_us.exchange(0); }

int SignalWakeFd() { return state.wake_pipe[0]; }

void DrainSignalWake() {
  char buffer[64];
  while (state.wake_pipe[0] >= 0 && ::read(state.wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
}
