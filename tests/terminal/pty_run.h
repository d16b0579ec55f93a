// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The terminal front-end on a pseudo-terminal whose other end is the test: a
// terminal that claims any size, answers the probe with any bytes at any pace,
// stops reading, and is looked at afterwards (its modes, what it was sent,
// the trace and standard error of the run).
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

struct PtySetup {
  int columns = 80, rows = 25;
  int x_pixels = 0, y_pixels = 0;    // the kernel's window size in pixels
  std::string reply;                 // sent when the primary attributes are asked for
  int reply_byte_interval_ms = 0;    // 0: all at once; else one byte each interval
  std::vector<std::string> options;  // beyond --terminal --trace=trace
};

class PtyRun {
 public:
  using Clock = std::chrono::steady_clock;

  PtyRun(const PtySetup& setup, const std::string& name) : setup_(setup) {
    dir_ = std::filesystem::temp_directory_path() / ("gvh-pty-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(setup.columns);
    size.ws_row = static_cast<unsigned short>(setup.rows);
    size.ws_xpixel = static_cast<unsigned short>(setup.x_pixels);
    size.ws_ypixel = static_cast<unsigned short>(setup.y_pixels);
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
    ::tcgetattr(slave, &initial_);  // the modes the program finds
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(master_);
      if (::login_tty(slave) != 0) ::_exit(126);
      if (::chdir(dir_.c_str()) != 0) ::_exit(125);
      const int err = ::open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) ::dup2(err, STDERR_FILENO);
      ::setenv("TERM", "xterm-256color", 1);
      ::unsetenv("COLORTERM");
      ::unsetenv("NO_COLOR");
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      std::vector<std::string> args{GVH_BINARY, "--terminal", "--trace=trace"};
      args.insert(args.end(), setup.options.begin(), setup.options.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(GVH_BINARY, argv.data());
      ::_exit(127);
    }
    watch_ = slave;  // kept to see whether the program could write more
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  }

  ~PtyRun() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (watch_ >= 0) ::close(watch_);
    std::error_code ignored;
    if (std::getenv("GVH_KEEP_RUNS") == nullptr) std::filesystem::remove_all(dir_, ignored);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  // Reads what the program sent (unless stalled), answers the probe, notes its end.
  void Pump(int wait_ms) {
    SendDueReply();
    pollfd fd{master_, static_cast<short>(stalled_ ? 0 : POLLIN), 0};
    int timeout = wait_ms;
    if (reply_at_ < setup_.reply.size()) timeout = std::min(timeout, std::max(0, MsUntil(next_reply_)));
    ::poll(&fd, 1, timeout);
    if (!stalled_) {
      char buffer[65536];
      ssize_t n;
      while ((n = ::read(master_, buffer, sizeof buffer)) > 0) output_.append(buffer, static_cast<size_t>(n));
    }
    if (!asked_ && output_.find("\x1b[c") != std::string::npos) {
      asked_ = true;
      next_reply_ = Clock::now();
    }
    SendDueReply();
    Reap();
  }

  // Pumps until `condition` holds, for at most `seconds`.
  bool WaitFor(const std::function<bool()>& condition, double seconds) {
    const auto end = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (!condition()) {
      if (Clock::now() >= end) return false;
      Pump(20);
    }
    return true;
  }

  // The exit status (128 + N for a signal N that killed it), or -1 when it
  // has not ended within `seconds`.
  int WaitExit(double seconds) {
    WaitFor([&] { return status_ >= 0; }, seconds);
    return status_;
  }

  void Send(const std::string& bytes) {
    [[maybe_unused]] const ssize_t n = ::write(master_, bytes.data(), bytes.size());
  }
  void Stall(bool stalled) { stalled_ = stalled; }
  void Signal(int number) { ::kill(pid_, number); }
  // Bytes the program wrote that the terminal has not read.
  int Unread() const {
    int n = 0;
    ::ioctl(master_, FIONREAD, &n);
    return n;
  }
  // The kernel holds all it takes of the program's output: a write would wait.
  bool OutputFull() const {
    pollfd fd{watch_, POLLOUT, 0};
    return ::poll(&fd, 1, 0) == 0;
  }
  bool ReplySent() const { return asked_ && reply_at_ >= setup_.reply.size(); }

  const std::string& Output() const { return output_; }
  std::string Stderr() const { return Read(dir_ / "stderr"); }
  std::vector<std::string> Events() const {
    std::vector<std::string> events;
    std::istringstream in(Read(dir_ / "trace"));
    for (std::string line; std::getline(in, line);) events.push_back(line.substr(line.find(' ') + 1));
    return events;
  }
  bool Traced(const std::string& event) const {
    for (const std::string& e : Events()) {
      if (e == event) return true;
    }
    return false;
  }
  // The slave's modes now, as the program left them.
  termios Modes() const {
    termios now{};
    ::tcgetattr(master_, &now);
    return now;
  }
  const termios& InitialModes() const { return initial_; }

 private:
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }
  static int MsUntil(Clock::time_point t) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count());
  }
  void SendDueReply() {
    if (!asked_) return;
    while (reply_at_ < setup_.reply.size() && Clock::now() >= next_reply_) {
      const size_t count = setup_.reply_byte_interval_ms > 0 ? 1 : setup_.reply.size() - reply_at_;
      Send(setup_.reply.substr(reply_at_, count));
      reply_at_ += count;
      next_reply_ += std::chrono::milliseconds(setup_.reply_byte_interval_ms);
    }
  }
  void Reap() {
    if (status_ >= 0) return;
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) != pid_) return;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : 255;
  }

  PtySetup setup_;
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int master_ = -1;
  int watch_ = -1;
  int status_ = -1;
  termios initial_{};
  std::string output_;
  bool stalled_ = false;
  bool asked_ = false;
  size_t reply_at_ = 0;
  Clock::time_point next_reply_{};
};
