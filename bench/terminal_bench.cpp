// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The terminal front-end's costs: encoding frames and decoding keys; the
// intro on the virtual clock drawn in each mode (bytes a frame and a second,
// every retrace's frame sent); and the whole program idling in its menu in a
// pseudo-terminal at each colour depth (bytes written to the terminal a
// second, CPU used).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/terminal/input.h"
#include "frontends/terminal/output.h"
#include "frontends/terminal/picture.h"
#include "music/music.h"
#include "presentation/intro.h"
#include "services/console.h"

namespace {

// A made-up screen with fixed contents, so every run encodes the same cells. Screen() hands out
// pointers into these members, so the object must outlive what it returns.
struct BenchScreen {
  std::vector<uint8_t> text = std::vector<uint8_t>(pc::kTextPageBytes, 0);
  std::vector<uint8_t> pixels = std::vector<uint8_t>(pc::kFrameBytes, 0);
  std::array<uint8_t, 768> dac{};
  pc::VideoMode mode = pc::VideoMode::kText;

  BenchScreen() {
    // Even bytes are characters, odd ones attributes. Byte 240 holds 'g', and its attribute is
    // background 240 / 160 = 1 with foreground 240 / 80 = 3, so 0x13. The background stays below
    // 8, which keeps the attribute's top bit clear.
    for (int i = 0; i < pc::kTextPageBytes; i += 2) {
      text[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 7 == 0 ? ' ' : 'a' + i % 26);
      text[static_cast<size_t>(i) + 1] = static_cast<uint8_t>(0x10 * (i / 160 % 8) + i / 80 % 16);
    }
    // The value grows by 7 over a row of 320 pixels and wraps at 256 through the cast, so
    // neighbouring rows differ.
    for (int i = 0; i < 64000; ++i) pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 / 320);
    // The remainder keeps each entry within the DAC's 0..63.
    for (size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(i * 13 % 64);
  }
  pc::Screen Screen() const { return {mode, text.data(), pixels.data(), &dac, pc::CursorState{}, false}; }
};

void BM_EncodeUnchangedFrame(benchmark::State& state) {
  BenchScreen s;
  TermOutput terminal;
  std::string out;
  // Sent once before the timing starts, so that the loop measures a frame the terminal state has
  // already been given. Composing is inside the loop and is part of the cost.
  EncodeFrame(terminal, ComposeFrame(s.Screen(), 100, 30), out);
  for (auto _ : state) {
    out.clear();
    EncodeFrame(terminal, ComposeFrame(s.Screen(), 100, 30), out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_EncodeUnchangedFrame);

// One step of a palette fade: every cell's colours change.
void BM_EncodeFadeStep(benchmark::State& state) {
  BenchScreen s;
  // Each level is scaled from this untouched copy; scaling s.dac in place would pile up rounding
  // and could never come back from black.
  const std::array<uint8_t, 768> full = s.dac;
  TermOutput terminal;
  std::string out;
  int level = 63;
  size_t bytes = 0;
  for (auto _ : state) {
    // Runs 62, 61 and so on to 0, then jumps back to 63, so one step in 64 is a leap from black to
    // full.
    level = level == 0 ? 63 : level - 1;
    // Whole-number scaling that rounds down: an entry of 40 at level 31 becomes 1240 / 63 = 19.
    for (size_t i = 0; i < full.size(); ++i) s.dac[i] = static_cast<uint8_t>(full[i] * level / 63);
    out.clear();
    EncodeFrame(terminal, ComposeFrame(s.Screen(), 100, 30), out);
    bytes += out.size();
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EncodeFadeStep);

void BM_ComposeModeThirteen(benchmark::State& state) {
  BenchScreen s;
  s.mode = pc::VideoMode::kGraphics;
  // The argument is the width in columns; the height stays at 60 rows.
  for (auto _ : state) benchmark::DoNotOptimize(ComposeFrame(s.Screen(), static_cast<int>(state.range(0)), 60));
}
BENCHMARK(BM_ComposeModeThirteen)->Arg(100)->Arg(200);

void BM_DecodeTypedBytes(benchmark::State& state) {
  // Mixes plain letters, two-byte UTF-8 characters, escape sequences and control bytes. It ends on
  // a complete character, so no half-read one is carried into the next pass through the shared
  // decoder.
  const std::string typed = "Bonjour \xc3\xa9t\xc3\xa9 \x1b[A\x1b[B\x1bOP\x1b[5~\r\x7f\xc2\xa0";
  std::vector<pc::Key> keys;
  InputDecoder decoder;
  for (auto _ : state) {
    keys.clear();
    DecodeBytes(decoder, reinterpret_cast<const uint8_t*>(typed.data()), typed.size(), keys);
    benchmark::DoNotOptimize(keys);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * typed.size()));
}
BENCHMARK(BM_DecodeTypedBytes);

// The intro on a virtual clock; at every retrace the screen goes to an
// encoder as the terminal front-end sends it, and the bytes are counted.
class IntroBenchHost final : public pc::Host {
 public:
  explicit IntroBenchHost(const TermLook& look) : look_(look) {}
  uint64_t NowUs() override { return now_us_; }
  // Jumps the clock to whichever comes first: the target, the next timer tick or the next retrace.
  // With a target of 1000, a tick at 400 and a retrace at 700, it stops at 400, 700 and 1000. A
  // due tick runs before Present(), so a frame falling on the same instant shows what the tick
  // changed. A target already reached does nothing.
  void WaitUntil(uint64_t us) override {
    while (now_us_ < us) {
      const uint64_t tick = pc::TickTimeUs(ticks_ + 1);
      const uint64_t retrace = pc::RetraceStartUs(pc::FrameAt(now_us_) + 1);
      now_us_ = std::min({us, tick, retrace});
      if (now_us_ >= tick) {
        ++ticks_;
        pc::RunTimerTick();
      }
      Present();
    }
  }
  void WaitForKey(uint64_t next_tick_us) override { WaitUntil(next_tick_us); }
  void Poll() override { Present(); }

  size_t bytes = 0;
  int frames = 0;  // frames that sent anything
  int shown = 0;   // retraces

 private:
  void Present() {
    const uint64_t frame = pc::FrameAt(now_us_);
    // Present() is called at every stop of the clock and on every poll; this lets one screen
    // through per frame number, so the counts don't depend on how often the program polls.
    if (frame == last_frame_) return;
    last_frame_ = frame;
    ++shown;
    const pc::Screen screen = pc::CurrentScreen();
    std::string out;
    EncodeFrame(terminal_, ComposeFrame(screen, kColumns, kRows, look_), out, look_);
    // In these two modes a graphics screen costs both the cells and the image; both go into the
    // same string and are counted together.
    const bool image = look_.pictures == PictureMode::kSixel || look_.pictures == PictureMode::kKitty;
    if (image && screen.mode == pc::VideoMode::kGraphics) EncodePicture(picture_, screen, look_, kColumns, kRows, out);
    bytes += out.size();
    frames += !out.empty();
  }
  static constexpr int kColumns = 100, kRows = 30;
  TermLook look_;
  TermOutput terminal_;
  PictureOutput picture_;
  // last_frame_ starts at a number no real frame has, so frame 0 is presented too.
  uint64_t now_us_ = 0, ticks_ = 0, last_frame_ = ~uint64_t{0};
};

struct IntroMode {
  const char* name;
  ColourDepth colours;
  PictureMode pictures;
  bool utf8;
};
constexpr IntroMode kIntroModes[] = {
    {"24-bit halves", ColourDepth::kTrue, PictureMode::kHalves, true},
    {"24-bit quadrants", ColourDepth::kTrue, PictureMode::kQuadrants, true},
    {"24-bit sextants", ColourDepth::kTrue, PictureMode::kSextants, true},
    {"256 sextants", ColourDepth::k256, PictureMode::kSextants, true},
    {"16 sextants", ColourDepth::k16, PictureMode::kSextants, true},
    {"console sextants", ColourDepth::kConsole16, PictureMode::kSextants, true},
    {"no colour sextants", ColourDepth::kNone, PictureMode::kSextants, true},
    {"256 ascii", ColourDepth::k256, PictureMode::kAscii, false},
    {"sixel 8x16 cells", ColourDepth::kTrue, PictureMode::kSixel, true},
    {"kitty 8x16 cells", ColourDepth::kTrue, PictureMode::kKitty, true},
};

// The intro (about 13 s) in a 100 x 30 terminal.
void BM_IntroToTerminal(benchmark::State& state) {
  const IntroMode& mode = kIntroModes[state.range(0)];
  TermLook look;
  look.colours = mode.colours;
  look.pictures = mode.pictures;
  look.charset = CharsetFor(mode.utf8 ? "UTF-8" : "ANSI_X3.4-1968");
  look.cell_width_px = 8;
  look.cell_height_px = 16;
  for (auto _ : state) {
    // A new host for each pass starts the clock, the counts and the encoders' memory of the
    // terminal afresh.
    IntroBenchHost host(look);
    pc::AttachHost(&host);
    pc::SetStartTimeOfDay(12 * 3600);
    pc::ResetMachine();
    InitConsole();
    InitMusic();
    RunIntro();
    StopMusic();
    // Virtual time, not wall time: the rate is what a terminal would receive if the intro ran at
    // its real speed.
    const double seconds = static_cast<double>(host.NowUs()) / 1e6;
    // Detached before the host goes out of scope, so the machine is not left with a pointer to a
    // dead object.
    pc::AttachHost(nullptr);
    state.SetLabel(mode.name);
    state.counters["bytes_per_s"] = static_cast<double>(host.bytes) / seconds;
    // Averaged over frames that sent something, not over all retraces; the floor of 1 avoids
    // dividing by zero.
    state.counters["bytes_per_frame"] = static_cast<double>(host.bytes) / std::max(host.frames, 1);
    state.counters["frames_sent"] = host.frames;
    state.counters["retraces"] = host.shown;
  }
}
// DenseRange includes its upper end, hence the size less one.
BENCHMARK(BM_IntroToTerminal)->DenseRange(0, std::size(kIntroModes) - 1)->Iterations(1)->Unit(benchmark::kSecond);

std::string ProgramPath() {
  if (const char* path = std::getenv("GVH_BINARY")) return path;
  char self[4096] = {};
  // readlink adds no terminator, so the length comes from its result. If it fails, the path is
  // just the bare program name, relative to the working directory.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir(self, n > 0 ? static_cast<size_t>(n) : 0);
  return dir.substr(0, dir.rfind('/') + 1) + "glimmervoxhaven";
}

// CPU seconds a process has used, from /proc.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in parentheses may itself hold spaces or brackets, so parsing starts after
  // the last ')'. Skipping two characters lands on field 3, where the loop starts counting.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  }
  // With 100 ticks a second, 150 user and 50 system ticks give 2.0 s.
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Reads what the program writes for `seconds`; returns the byte count, and
// stops early once one of `until` has been seen. (Only single words can be
// looked for: unchanged blanks between words are skipped with cursor moves.)
size_t Drain(int master, double seconds, std::string* seen, const std::vector<std::string>& until) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  size_t bytes = 0;
  char buffer[65536];
  while (std::chrono::steady_clock::now() < end) {
    pollfd fd{master, POLLIN, 0};
    // The short wait makes a silent program no obstacle to the deadline, which is checked again at
    // least about every 20 ms.
    if (::poll(&fd, 1, 20) <= 0) continue;
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    // End of file or an error, as when the program has gone and its side of the terminal is
    // closed.
    if (n <= 0) break;
    bytes += static_cast<size_t>(n);
    if (seen != nullptr) {
      seen->append(buffer, static_cast<size_t>(n));
      bool found = false;
      // Searches everything gathered so far, not just this read, so a word split between two reads
      // is still found.
      for (const std::string& word : until) found = found || seen->find(word) != std::string::npos;
      if (found) break;
    }
  }
  return bytes;
}

struct Depth {
  const char* name;
  const char* term;
  const char* colorterm;
  bool no_color;
  const char* locale;
};
constexpr Depth kDepths[] = {
    {"24-bit", "xterm-256color", "truecolor", false, "C.UTF-8"},
    {"256", "xterm-256color", "", false, "C.UTF-8"},
    {"16", "xterm", "", false, "C.UTF-8"},
    {"console", "linux", "", false, "C.UTF-8"},
    {"no colour", "xterm-256color", "", true, "C.UTF-8"},
    {"ascii", "vt100", "", false, "C"},
};

// The real program in a 100 x 30 pseudo-terminal, idling in the main menu.
void BM_IdleMenuInTerminal(benchmark::State& state) {
  const double window_s = 10.0;
  const Depth& depth = kDepths[state.range(0)];
  state.SetLabel(depth.name);
  for (auto _ : state) {
    int master = -1;
    winsize size{30, 100, 0, 0};
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      ::setenv("TERM", depth.term, 1);
      ::setenv("COLORTERM", depth.colorterm, 1);
      ::setenv("LC_ALL", depth.locale, 1);
      // Removed as well as set, or a NO_COLOR inherited from the caller would change the coloured
      // cases.
      if (depth.no_color) ::setenv("NO_COLOR", "1", 1); else ::unsetenv("NO_COLOR");
      // Still resolves to the benchmark's own folder here, because exec has not yet replaced the
      // child.
      const std::string path = ProgramPath();
      ::execl(path.c_str(), path.c_str(), "--terminal", "--mute", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid < 0) {
      state.SkipWithError("forkpty failed");
      return;
    }
    // Past the intro; a title screen waits for a key (a space, which the menus ignore).
    std::string seen;
    Drain(master, 30.0, &seen, {"edited", "Editorial"});
    // The key is sent only if the title came up without the menu.
    if (seen.find("Editorial") == std::string::npos && seen.find("edited") != std::string::npos) {
      [[maybe_unused]] const ssize_t n = ::write(master, " ", 1);
    }
    if (seen.find("Editorial") == std::string::npos) Drain(master, 30.0, &seen, {"Editorial"});
    if (seen.find("Editorial") == std::string::npos) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      state.SkipWithError("the program did not reach its menu in a pseudo-terminal");
      return;
    }
    Drain(master, 1.0, nullptr, {});  // the menu settles
    // Taken after the menu has settled, so start-up and the intro don't count towards the idle
    // figure.
    const double cpu_before = CpuSeconds(pid);
    const size_t bytes = Drain(master, window_s, nullptr, {});
    const double cpu_s = CpuSeconds(pid) - cpu_before;
    ::kill(pid, SIGTERM);
    // Reading goes on after the signal so that the program's parting output cannot fill the
    // pseudo-terminal and block its exit before waitpid.
    Drain(master, 1.0, nullptr, {});
    ::waitpid(pid, nullptr, 0);
    ::close(master);
    state.counters["terminal_bytes_per_s"] = static_cast<double>(bytes) / window_s;
    // Share of one processor: 0.25 s used over the 10 s window is 2.5.
    state.counters["cpu_percent"] = 100.0 * cpu_s / window_s;
  }
}
// Wall time is reported because the work happens in another process, which the benchmark's own CPU
// time leaves out.
BENCHMARK(BM_IdleMenuInTerminal)->DenseRange(0, std::size(kDepths) - 1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
