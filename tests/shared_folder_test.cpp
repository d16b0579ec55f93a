// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The screen-save file in a folder the run shares: with another run of the
// magazine (each restores its own menu), with a file of the user's under its
// name (left byte for byte), and as an output named on the command line
// (refused before the run), beside outputs that would block (pipes).
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "headless_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A snapshot's cells and DAC: everything after its cursor line.
std::string Cells(const fs::path& snapshot) {
  const std::string text = ReadFile(snapshot);
  return text.substr(text.find("\nrows\n"));
}

bool Has(const std::vector<std::string>& events, const std::string& event) {
  return std::find(events.begin(), events.end(), event) != events.end();
}

std::vector<std::string> TraceEvents(const fs::path& trace) {
  std::vector<std::string> events;
  std::istringstream in(ReadFile(trace));
  for (std::string line; std::getline(in, line);) events.push_back(line.substr(line.find(' ') + 1));
  return events;
}

TEST(SharedFolder, TwoRunsInOneFolderEachRestoreTheirOwnMenu) {
  const fs::path dir = fs::temp_directory_path() / ("gvh-shared-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  // A opens the first article, B the third: their menus differ.
  std::ofstream(dir / "a.script") << kToMainMenu
                                  << "snap before\nkey ENTER\nidle\nkey ESC\nidle\nsnap after\nkey ESC\n";
  std::ofstream(dir / "b.script")
      << kToMainMenu << "key DOWN\nkey DOWN\nidle\nsnap before\nkey ENTER\nidle\nkey ESC\nidle\nsnap after\nkey ESC\n";
  // A stops itself once its file is written, and holds it meanwhile.
  const std::string a_command = "cd '" + dir.string() +
                                "' && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 "
                                "LD_PRELOAD='" GVH_STOP_AFTER_SAVE_LIB "' exec '" GVH_BINARY
                                "' --headless=a.script --snapshots=a --trace=a.trace 2>a.stderr";
  const char* argv[] = {"/bin/sh", "-c", a_command.c_str(), nullptr};
  pid_t a = -1;
  ASSERT_EQ(::posix_spawn(&a, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  int raw = 0;
  bool stopped = false;
  for (int i = 0; i < 6000 && !stopped; ++i) {  // until it holds, at most a minute
    const pid_t got = ::waitpid(a, &raw, WNOHANG | WUNTRACED);
    ASSERT_TRUE(got == 0 || (got == a && WIFSTOPPED(raw))) << "A ended before it held its file";
    stopped = got == a;
    if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(stopped);
  ASSERT_TRUE(fs::exists(dir / "KVX$SV.1"));

  // B, in the same folder meanwhile: its save fails quietly, its menu comes from memory.
  const std::string b_command = "cd '" + dir.string() +
                                "' && timeout -k 5 300 '" GVH_BINARY
                                "' --headless=b.script --snapshots=b --trace=b.trace 2>b.stderr";
  const int b_raw = std::system(b_command.c_str());
  ASSERT_TRUE(WIFEXITED(b_raw));
  EXPECT_EQ(WEXITSTATUS(b_raw), 0) << ReadFile(dir / "b.stderr");
  EXPECT_TRUE(Cells(dir / "b/before.txt") == Cells(dir / "b/after.txt")) << "B's menu came back otherwise";
  const std::vector<std::string> b_events = TraceEvents(dir / "b.trace");
  EXPECT_TRUE(Has(b_events, "file-fail create KVX$SV.1"));
  EXPECT_FALSE(Has(b_events, "file-read KVX$SV.1 4000"));
  EXPECT_FALSE(Has(b_events, "file-delete KVX$SV.1"));
  EXPECT_EQ(ReadFile(dir / "b.stderr"), "");

  // A goes on and restores its own menu from its own file.
  ::kill(a, SIGCONT);
  ASSERT_EQ(::waitpid(a, &raw, 0), a);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0) << ReadFile(dir / "a.stderr");
  EXPECT_TRUE(Cells(dir / "a/before.txt") == Cells(dir / "a/after.txt")) << "A's menu came back otherwise";
  EXPECT_FALSE(Cells(dir / "a/before.txt") == Cells(dir / "b/before.txt")) << "the two menus are alike";
  const std::vector<std::string> a_events = TraceEvents(dir / "a.trace");
  EXPECT_TRUE(Has(a_events, "file-read KVX$SV.1 4000"));
  EXPECT_TRUE(Has(a_events, "file-delete KVX$SV.1"));
  EXPECT_FALSE(fs::exists(dir / "KVX$SV.1"));
  fs::remove_all(dir);
}

TEST(SharedFolder, AUsersFileUnderTheSaveFilesNameIsLeftByteForByte) {
  for (const size_t size : {size_t{100}, size_t{4000}, size_t{70000}}) {
    SCOPED_TRACE(size);
    std::string theirs(size, '\0');
    for (size_t i = 0; i < size; ++i) theirs[i] = static_cast<char>(i * 7 + 3);
    const RunSetup plant = RunSetup::Planting([&](const fs::path& dir) { std::ofstream(dir / "KVX$SV.1") << theirs; });
    const HeadlessResult run = RunHeadless(
        kToMainMenu +
            "snap before\nkey ENTER\nidle\nkey ESC\nidle\nkey ENTER\nidle\nkey ESC\nidle\nsnap after\nkey ESC\n",
        {}, plant);
    EXPECT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_EQ(ReadFile(run.dir / "KVX$SV.1"), theirs);
    EXPECT_TRUE(run.Snap("before").SameCells(run.Snap("after")));
    EXPECT_EQ(run.Count("file-fail create KVX$SV.1"), 2);
    EXPECT_EQ(run.Count("file-delete KVX$SV.1"), 0);
    // One line, however often the save was tried.
    EXPECT_EQ(run.stderr_text,
              "glimmervoxhaven: KVX$SV.1 in the current folder is not this run's own file: it is left as it is, and "
              "the screen it would have saved is kept in memory\n");
  }
}

TEST(SharedFolder, AnOutputThatIsTheSaveFileOrAPipeIsRefusedBeforeTheRun) {
  const std::string script = kToMainMenu + "key ENTER\nidle\nkey ESC\nidle\nkey ESC\n";
  struct Case {
    std::vector<std::string> options;
    const char* reason;
  };
  const Case cases[] = {
      {{"--trace=KVX$SV.1"}, "the trace KVX$SV.1 is the magazine's own screen-save file; nothing was written"},
      {{"--audio=./KVX$SV.1"}, "the audio ./KVX$SV.1 is the magazine's own screen-save file"},
      {{"--trace=pipe"}, "the trace pipe is a pipe; nothing was written"},
      {{"--audio=pipe"}, "the audio pipe is a pipe; nothing was written"},
      {{"--record=pipe.mkv"}, "the recording pipe.mkv is a pipe; nothing was written"},
      {{"--trace=sub"}, "the trace sub is a folder; nothing was written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.back());
    const RunSetup plant = RunSetup::Planting([](const fs::path& dir) {
      fs::create_directory(dir / "sub");
      ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
      ASSERT_EQ(::mkfifo((dir / "pipe.mkv").c_str(), 0600), 0);
    });
    RunSetup setup = plant;
    setup.default_options = false;
    std::vector<std::string> options = {"--headless=run.script", "--snapshots=."};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const HeadlessResult run = RunHeadless(script, options, setup);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.stderr_text.find(c.reason), std::string::npos) << run.stderr_text;
    EXPECT_FALSE(fs::exists(run.dir / "KVX$SV.1"));
    EXPECT_FALSE(fs::exists(run.dir / "final.txt"));  // nothing ran
    EXPECT_TRUE(fs::is_fifo(run.dir / "pipe"));
  }
}

}  // namespace
