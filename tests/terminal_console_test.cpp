// The program on the Linux console (TERM=linux) in a pseudo-terminal: it sets
// the console's sixteen colours with the console's own palette escape while it
// runs, and gives the palette back (ESC ] R) after the last of them on every
// way out: the magazine's own end, SIGTERM and a crash.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

class ConsoleRun {
 public:
  ConsoleRun() {
    winsize size{25, 80, 0, 0};
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      ::setenv("TERM", "linux", 1);
      ::setenv("LANG", "C.UTF-8", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::unsetenv("NO_COLOR");
      ::unsetenv("COLORTERM");
      ::execl(GVH_BINARY, GVH_BINARY, "--terminal", "--mute", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~ConsoleRun() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  bool Started() const { return pid_ > 0; }

  // Reads until `text` has come (true) or the time is up; answers the
  // device attributes question as the console does.
  bool ReadUntil(const std::string& text, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (output.find(text) != std::string::npos) return true;
      pollfd fd{master_, POLLIN, 0};
      if (::poll(&fd, 1, 50) <= 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return output.find(text) != std::string::npos;  // the program is gone
      output.append(buffer, static_cast<size_t>(n));
      if (!answered_ && output.find("\x1b[c") != std::string::npos) {
        Type("\x1b[?6c");
        answered_ = true;
      }
    }
    return output.find(text) != std::string::npos;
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
  pid_t pid_ = -1;
  int master_ = -1;
  bool answered_ = false;
  bool ended_ = false;
};

// The palette is back after the last palette entry the program set.
void ExpectPaletteGivenBack(const std::string& output) {
  const size_t last_entry = output.rfind("\x1b]P");
  ASSERT_NE(last_entry, std::string::npos) << "no palette entry was ever set";
  const size_t reset = output.rfind("\x1b]R");
  ASSERT_NE(reset, std::string::npos) << "the palette was not given back";
  EXPECT_GT(reset, last_entry);
  // Only the console's own escapes: no 256 or 24-bit colours.
  EXPECT_EQ(output.find("38;2;"), std::string::npos);
  EXPECT_EQ(output.find("38;5;"), std::string::npos);
}

TEST(TerminalConsole, ThePaletteComesBackWhenTheMagazineEnds) {
  ConsoleRun run;
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.ReadUntil("edited", 240)) << "the title screen never came";
  // The intro faded the picture through the palette: many entries were set.
  size_t entries = 0;
  for (size_t at = 0; (at = run.output.find("\x1b]P", at)) != std::string::npos; ++at) ++entries;
  EXPECT_GT(entries, 64u * 4);
  run.Type(" ");
  ASSERT_TRUE(run.ReadUntil("Editorial", 120)) << "the main menu never came";
  run.Type("\x1b");
  EXPECT_EQ(run.Finish(), 0);
  ExpectPaletteGivenBack(run.output);
  // The closing page is written after the palette came back, in its colours.
  EXPECT_GT(run.output.rfind("\r\n"), run.output.rfind("\x1b]R"));
}

// A signal a second and a half into the intro; the exit status it gives.
int EndBySignal(int signal_number, std::string& output) {
  ConsoleRun run;
  EXPECT_TRUE(run.Started());
  EXPECT_TRUE(run.ReadUntil("\x1b]P", 120)) << "no palette entry was set";
  run.ReadUntil("\x01not yet\x01", 1.5);
  run.Signal(signal_number);
  const int status = run.Finish();
  output = run.output;
  return status;
}

TEST(TerminalConsole, ThePaletteComesBackOnSigterm) {
  std::string output;
  EndBySignal(SIGTERM, output);
  ExpectPaletteGivenBack(output);
}

TEST(TerminalConsole, ThePaletteComesBackOnACrash) {
  std::string output;
  EXPECT_NE(EndBySignal(SIGSEGV, output), 0);
  ExpectPaletteGivenBack(output);
}

}  // namespace
