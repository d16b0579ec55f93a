// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Whole headless runs as a hostile file or an unlucky user would have them:
// zero-length runs, planted links, outputs onto inputs, full disks, unreadable
// or endless scripts, escape sequences in error lines, and signals.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "headless_run.h"
#include "platform/host.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What a finished run leaves in its folder: the script, its standard error, and
// the files the test asked for.
std::vector<std::string> RunFiles(std::vector<std::string> more) {
  more.insert(more.end(), {"run.script", "stderr.txt"});
  std::sort(more.begin(), more.end());
  return more;
}

int ExitLines(const HeadlessResult& run) {
  int n = 0;
  for (const std::string& e : run.Events()) n += e.rfind("exit ", 0) == 0;
  return n;
}

TEST(RunSafety, ARunOfZeroMillisecondsAlwaysMovesOn) {
  struct Case { std::string script; int status; };
  const Case cases[] = {
      {"idle\nkey SPACE\nidle\nrun 0\nkey ESC\nidle\nkey ESC\n", 0},  // while the menu waits for a key
      {kToMainMenu + "run 0\nrun 0\nrun 0\nkey DOWN\nrun 0\nkey ESC\n", 0},
      {"run 0\n" + kToMainMenu + "key ENTER\nidle\nrun 0\nkey ESC\nrun 0\nidle\nkey ESC\n", 0},
      {kToMainMenu + "run 0\n", 3},  // and the script's end is then seen
  };
  for (const Case& c : cases) {
    const HeadlessResult run = RunHeadless(c.script);
    EXPECT_EQ(run.status, c.status) << c.script << run.stderr_text;
    EXPECT_EQ(run.Events().back(), "exit " + std::to_string(c.status)) << c.script;
  }
}

TEST(RunSafety, SnapshotsLeavePlantedLinksAlone) {
  struct Case { const char* what; const char* name; bool hard; };
  const Case cases[] = {
      {"final.txt a link", "final.txt", false},
      {"final.png a link", "final.png", false},
      {"a snap's text a link", "menu.txt", false},
      {"final.txt a second name of the file", "final.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunSetup plant = RunSetup::Planting([&](const fs::path& dir) {
      fs::create_directory(dir / "elsewhere");
      std::ofstream(dir / "elsewhere" / "target") << "not the magazine's";
      if (c.hard) {
        fs::create_hard_link(dir / "elsewhere" / "target", dir / c.name);
      } else {
        fs::create_symlink("elsewhere/target", dir / c.name);
      }
    });
    const HeadlessResult run = RunHeadless(kToMainMenu + "snap menu\nkey ESC\n", {}, plant);
    EXPECT_EQ(run.status, pc::kOutputFailedStatus) << run.stderr_text;
    EXPECT_NE(run.stderr_text.find(std::string("./") + c.name + ": "), std::string::npos) << run.stderr_text;
    EXPECT_EQ(ReadFile(run.dir / "elsewhere" / "target"), "not the magazine's");
    EXPECT_EQ(fs::is_symlink(run.dir / c.name), !c.hard);
    EXPECT_EQ(ExitLines(run), 1);
    for (const std::string& name : Names(run.dir)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
}

TEST(RunSafety, NoOutputIsTheScriptOrAnotherOutput) {
  const std::string script = kToMainMenu + "snap menu\nkey ESC\n";
  struct Case { std::vector<std::string> options; const char* reason; };
  const Case cases[] = {
      {{"--trace=run.script"}, "the trace run.script is the same file as the script run.script"},
      {{"--trace=./sub/../run.script"}, "the trace ./sub/../run.script is the same file as the script"},
      {{"--trace=script-link"}, "the trace script-link is the same file as the script"},
      {{"--audio=run.script"}, "the audio run.script is the same file as the script"},
      {{"--trace=both", "--audio=both"}, "the audio both is the same file as the trace both"},
      {{"--trace=kept", "--audio=kept-link"}, "the audio kept-link is the same file as the trace kept"},
      {{"--trace=final.txt"}, "the trace final.txt is the snapshot final.txt"},
      {{"--audio=menu.png"}, "the audio menu.png is the snapshot menu.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.back());
    const RunSetup plant = RunSetup::Planting([](const fs::path& dir) {
      fs::create_directory(dir / "sub");
      fs::create_symlink("run.script", dir / "script-link");
      std::ofstream(dir / "kept") << "an old trace";
      fs::create_symlink("kept", dir / "kept-link");
    });
    const HeadlessResult run = RunHeadless(script, c.options, plant);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.stderr_text.find(c.reason), std::string::npos) << run.stderr_text;
    EXPECT_EQ(ReadFile(run.dir / "run.script"), script);
    EXPECT_EQ(ReadFile(run.dir / "kept"), "an old trace");
    EXPECT_FALSE(fs::exists(run.dir / "both"));
    EXPECT_FALSE(fs::exists(run.dir / "final.txt"));
  }
  // The script on standard input is told from the outputs as well.
  RunSetup from_input;
  from_input.shell_tail = "< run.script";
  from_input.default_options = false;
  const HeadlessResult piped = RunHeadless(script, {"--headless=-", "--trace=run.script"}, from_input);
  EXPECT_EQ(piped.status, 2);
  EXPECT_NE(piped.stderr_text.find("is the same file as the script (standard input)"), std::string::npos)
      << piped.stderr_text;
  EXPECT_EQ(ReadFile(piped.dir / "run.script"), script);
}

TEST(RunSafety, TheEnvironmentIsCheckedBeforeAnOutputIsOpened) {
  RunSetup setup =
      RunSetup::Planting([](const fs::path& dir) { std::ofstream(dir / "trace.txt") << "an old trace\n"; });
  setup.environment = "GVH_HEAP_LIMIT=lots";
  const HeadlessResult run = RunHeadless(kToMainMenu + "key ESC\n", {}, setup);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.stderr_text.find("GVH_HEAP_LIMIT is not a number of bytes: lots"), std::string::npos)
      << run.stderr_text;
  EXPECT_EQ(ReadFile(run.dir / "trace.txt"), "an old trace\n");
}

TEST(RunSafety, AnOutputThatCannotBeWrittenGivesItsStatusAndSaysWhy) {
  struct Case { const char* what; std::vector<std::string> options; const char* message; };
  const Case cases[] = {
      {"trace", {"--trace=/dev/full"}, "cannot write the trace to /dev/full: No space left on device"},
      {"audio", {"--audio=/dev/full"}, "cannot write the audio to /dev/full: No space left on device"},
      {"snapshot", {}, "cannot write snapshot 'menu': ./menu.txt: is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunSetup plant = RunSetup::Planting([&](const fs::path& dir) {
      if (c.options.empty()) fs::create_directory(dir / "menu.txt");
    });
    const HeadlessResult run = RunHeadless(kToMainMenu + "run 2000\nsnap menu\nkey ESC\n", c.options, plant);
    EXPECT_EQ(run.status, pc::kOutputFailedStatus);
    EXPECT_NE(run.stderr_text.find(c.message), std::string::npos) << run.stderr_text;
  }
}

// A snapshot is its text and its picture together: when either cannot be
// written, neither is (nor a temporary file).
TEST(RunSafety, ASnapshotIsWrittenWholeOrNotAtAll) {
  struct Case { const char* what; std::function<void(const fs::path&)> plant; const char* kept; };
  const Case cases[] = {
      {"the picture's name a folder", [](const fs::path& d) { fs::create_directory(d / "menu.png"); }, "menu.png"},
      {"the picture's name a link", [](const fs::path& d) { fs::create_symlink("elsewhere", d / "menu.png"); }, "menu.png"},
      {"the text's name a folder", [](const fs::path& d) { fs::create_directory(d / "menu.txt"); }, "menu.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HeadlessResult run = RunHeadless(kToMainMenu + "snap menu\nkey ESC\n", {}, RunSetup::Planting(c.plant));
    EXPECT_EQ(run.status, pc::kOutputFailedStatus) << run.stderr_text;
    std::vector<std::string> names = Names(run.dir);
    names.erase(std::remove(names.begin(), names.end(), "final.txt"), names.end());
    names.erase(std::remove(names.begin(), names.end(), "final.png"), names.end());
    EXPECT_EQ(names, RunFiles({c.kept, "trace.txt"}));  // the other of the pair not made, no .tmp
  }
}

TEST(RunSafety, AFinalSnapshotThatFailsEndsTheTraceWithOneExitLine) {
  const RunSetup plant = RunSetup::Planting([](const fs::path& dir) { fs::create_directory(dir / "final.txt"); });
  const HeadlessResult run = RunHeadless(kToMainMenu + "key ESC\n", {}, plant);
  EXPECT_EQ(run.status, pc::kOutputFailedStatus);
  EXPECT_EQ(ExitLines(run), 1);
  EXPECT_EQ(run.Events().back(), "exit 4");
  EXPECT_NE(run.stderr_text.find("cannot write snapshot 'final'"), std::string::npos) << run.stderr_text;
}

TEST(RunSafety, AScriptThatCannotBeReadIsAnErrorWithItsReason) {
  struct Case { const char* what; std::string headless; std::string shell; const char* reason; };
  const Case cases[] = {
      {"a folder", "--headless=sub", "", "cannot read the script sub: Is a directory"},
      {"standard input closed", "--headless=-", "<&-", "cannot read the script from standard input: Bad file descriptor"},
      {"standard input a folder", "--headless=-", "< sub", "cannot read the script from standard input: Is a directory"},
      {"no end to it", "--headless=/dev/zero", "", "the script /dev/zero is larger than 16 MiB"},
      {"too large", "--headless=large", "", "the script large is larger than 16 MiB"},
      {"missing", "--headless=missing", "", "cannot read the script missing: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunSetup setup = RunSetup::Planting([&](const fs::path& dir) {
      fs::create_directory(dir / "sub");
      if (c.headless == "--headless=large") std::ofstream(dir / "large") << std::string((16 << 20) + 1, '\n');
    });
    setup.shell_tail = c.shell;
    setup.default_options = false;
    const HeadlessResult run = RunHeadless("", {c.headless, "--trace=trace.txt"}, setup);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.stderr_text.find(c.reason), std::string::npos) << run.stderr_text;
    EXPECT_FALSE(fs::exists(run.dir / "trace.txt"));
  }
  // Exactly at the limit is still a script.
  RunSetup limit = RunSetup::Planting([](const fs::path& dir) {
    std::ofstream(dir / "full") << kToMainMenu << "key ESC\n" << std::string((16 << 20) - kToMainMenu.size() - 8, '#');
  });
  limit.default_options = false;
  EXPECT_EQ(RunHeadless("", {"--headless=full"}, limit).status, 0);
}

// Every byte of an error line is printable ASCII: nothing a terminal would obey.
bool Printable(const std::string& text) {
  for (const char c : text) {
    if (c != '\n' && (c < 0x20 || c > 0x7e)) return false;
  }
  return true;
}

TEST(RunSafety, ErrorLinesShowControlBytesEscapedAndCutLongWords) {
  struct Case { std::string script; std::string shown; };
  const Case cases[] = {
      {"key \x1b]0;owned\x07\n", "unknown key name '\\x1b]0;owned\\x07'"},
      {"\x1b[2J\x1b[H\n", "unknown command '\\x1b[2J\\x1b[H'"},
      {"run 5 \x9b" "31m\n", "unexpected '\\x9b31m'"},
      {"key \xc2\x9b" "2J\n", "unknown key name '\\xc2\\x9b2J'"},
      {"key " + std::string(1 << 20, 'Q') + "\n", "unknown key name '" + std::string(60, 'Q') + "...'"},
  };
  for (const Case& c : cases) {
    const HeadlessResult run = RunHeadless(c.script);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.stderr_text.find("run.script:1: " + c.shown + "\n"), std::string::npos) << run.stderr_text;
    EXPECT_TRUE(Printable(run.stderr_text)) << run.stderr_text;
  }
  const HeadlessResult option = RunHeadless("key ESC\n", {"--\x1b[31m=1"});
  EXPECT_EQ(option.status, 2);
  EXPECT_NE(option.stderr_text.find("unknown option '--\\x1b[31m=1'"), std::string::npos) << option.stderr_text;
  EXPECT_TRUE(Printable(option.stderr_text));
}

// Starts the program with the signals' default actions (a shell's background
// job would have SIGINT ignored), `ignored` aside, inside an article so that
// the save file stands; returns when the run is deep in its long wait, or -1.
pid_t StartInArticle(const fs::path& dir, int ignored = 0) {
  std::ofstream(dir / "run.script") << kToMainMenu << "key ENTER\nidle\nrun 99999999\n";
  const std::string binary = GVH_BINARY;
  std::vector<std::string> args = {binary, "--headless=run.script", "--snapshots=.", "--trace=trace.txt",
                                   "--audio=audio.wav"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) {
    if (s != ignored) sigaddset(&defaults, s);
  }
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, (dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT, 0644);
  // An ignored signal stays ignored across exec, as nohup has it.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  if (ignored != 0) ::sigaction(ignored, &ignore, &previous);
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, binary.c_str(), &files, &attributes, argv.data(), environ);
  fs::current_path(before);
  if (ignored != 0) ::sigaction(ignored, &previous, nullptr);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return -1;
  // The save file appears when the article opens; then the run is deep in its long wait.
  for (int i = 0; i < 6000 && !fs::exists(dir / "KVX$SV.1"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return pid;
}

// Sends `signal_number` and waits for the end: the exit status, -1 when a signal killed it.
int SignalAndWait(pid_t pid, int signal_number) {
  ::kill(pid, signal_number);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

int RunAndSignal(const fs::path& dir, int signal_number) {
  const pid_t pid = StartInArticle(dir);
  return pid < 0 ? -1 : SignalAndWait(pid, signal_number);
}

// The signals a process has set to be ignored and those it catches, from /proc.
struct SignalSets {
  uint64_t ignored = 0, caught = 0;
  bool Ignores(int s) const { return (ignored >> (s - 1) & 1) != 0; }
  bool Catches(int s) const { return (caught >> (s - 1) & 1) != 0; }
};
SignalSets SignalSetsOf(pid_t pid) {
  SignalSets sets;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigIgn:", 0) == 0) sets.ignored = std::stoull(line.substr(7), nullptr, 16);
    if (line.rfind("SigCgt:", 0) == 0) sets.caught = std::stoull(line.substr(7), nullptr, 16);
  }
  return sets;
}

TEST(RunSafety, SignalsEndTheRunWith128PlusTheirNumberAndLeaveNoFile) {
  struct Case { int signal_number; int status; };
  for (const Case c : {Case{SIGINT, 130}, Case{SIGTERM, 143}, Case{SIGHUP, 129}, Case{SIGQUIT, 131},
                       Case{SIGUSR1, 138}}) {
    SCOPED_TRACE(c.status);
    HeadlessResult run;
    run.dir = fs::temp_directory_path() / ("gvh-signal-" + std::to_string(::getpid()) + "-" + std::to_string(c.status));
    fs::remove_all(run.dir);
    fs::create_directories(run.dir);
    EXPECT_EQ(RunAndSignal(run.dir, c.signal_number), c.status);
    std::istringstream trace(ReadFile(run.dir / "trace.txt"));
    for (std::string line; std::getline(trace, line);) run.trace.push_back(line);
    ASSERT_GE(run.trace.size(), 2u);
    const std::vector<std::string> events = run.Events();
    EXPECT_EQ(events[events.size() - 2], "file-delete KVX$SV.1");
    EXPECT_EQ(events.back(), "exit " + std::to_string(c.status));
    EXPECT_EQ(Names(run.dir), RunFiles({"audio.wav", "final.png", "final.txt", "trace.txt"}));
    EXPECT_EQ(run.Snap("final").mode, "3");
    uint32_t data_bytes = 0;
    const std::string wav = ReadFile(run.dir / "audio.wav");
    ASSERT_GE(wav.size(), 44u);
    std::memcpy(&data_bytes, wav.data() + 40, 4);
    EXPECT_EQ(data_bytes + 44, wav.size());  // the header was finished
  }
}

// A signal ignored when the run began (nohup) stays ignored; the other ending
// signals are caught, and end the run as above.
TEST(RunSafety, ASignalIgnoredAtTheStartStaysIgnored) {
  const fs::path dir = fs::temp_directory_path() / ("gvh-ignored-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const pid_t pid = StartInArticle(dir, SIGHUP);
  ASSERT_GT(pid, 0);
  const SignalSets sets = SignalSetsOf(pid);
  EXPECT_TRUE(sets.Ignores(SIGHUP));
  for (const int s : {SIGINT, SIGTERM, SIGQUIT, SIGUSR1, SIGPIPE, SIGALRM}) EXPECT_TRUE(sets.Catches(s)) << s;
  EXPECT_EQ(SignalAndWait(pid, SIGTERM), 143);
  EXPECT_EQ(Names(dir), RunFiles({"audio.wav", "final.png", "final.txt", "trace.txt"}));
  fs::remove_all(dir);
}

}  // namespace
