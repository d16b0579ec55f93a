// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The program's terminal front-end in a pseudo-terminal of the test's own,
// which plays a terminal: it answers the questions the program asks (as the
// terminal named by the replies would) and keeps every byte the program wrote.
#pragma once
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

class PtyRun {
 public:
  // `environment`: variables set (an empty value unsets one); `replies`: for
  // each question the terminal understands, its answer. The questions asked
  // in one go are answered together when the primary device attributes
  // question ends them, that one's answer last, as a terminal answers in order.
  PtyRun(const std::vector<std::pair<std::string, std::string>>& environment,
         std::vector<std::pair<std::string, std::string>> replies, int columns = 80, int rows = 25,
         const std::vector<std::string>& options = {"--terminal", "--mute"})
      : replies_(std::move(replies)) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      for (const char* name : {"NO_COLOR", "COLORTERM", "TMUX", "TERM_PROGRAM"}) ::unsetenv(name);
      ::setenv("LANG", "C.UTF-8", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      for (const auto& [name, value] : environment) {
        if (value.empty()) {
          ::unsetenv(name.c_str());
        } else {
          ::setenv(name.c_str(), value.c_str(), 1);
        }
      }
      std::vector<char*> argv{const_cast<char*>(GVH_BINARY)};
      for (const std::string& option : options) argv.push_back(const_cast<char*>(option.c_str()));
      argv.push_back(nullptr);
      ::execv(GVH_BINARY, argv.data());
      ::_exit(127);
    }
  }
  ~PtyRun() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  bool Started() const { return pid_ > 0; }

  // Reads until `text` has come after byte `from` (true) or the time is up.
  bool ReadUntil(const std::string& text, double seconds, size_t from = 0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const auto found = [&] { return output.size() >= from && output.find(text, from) != std::string::npos; };
    while (std::chrono::steady_clock::now() < end) {
      if (found()) return true;
      pollfd fd{master_, POLLIN, 0};
      if (::poll(&fd, 1, 50) <= 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return found();  // the program is gone
      output.append(buffer, static_cast<size_t>(n));
      Answer();
    }
    return found();
  }
  void Type(const std::string& bytes) { [[maybe_unused]] const ssize_t n = ::write(master_, bytes.data(), bytes.size()); }
  void Signal(int signal_number) { ::kill(pid_, signal_number); }
  // Reads what is left and waits for the end; the exit status, or 128 + signal.
  int Finish() {
    ReadUntil("\x01never\x01", 120);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string output;

 private:
  void Answer() {
    for (size_t at; (at = output.find("\x1b[c", asked_)) != std::string::npos;) {
      std::string answer, primary;
      for (const auto& [question, reply] : replies_) {
        const size_t where = output.find(question, asked_);
        if (where == std::string::npos || where > at) continue;
        (question == "\x1b[c" ? primary : answer) += reply;
      }
      Type(answer + primary);
      asked_ = at + 3;
    }
  }

  std::vector<std::pair<std::string, std::string>> replies_;
  size_t asked_ = 0;
  pid_t pid_ = -1;
  int master_ = -1;
  bool ended_ = false;
};
