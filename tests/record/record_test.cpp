// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// --record through the real program, read back by FFmpeg's own tools: ffprobe
// for the streams and the duration, ffmpeg for the pictures (against the
// headless snapshots of the same moments drawn through the window's scaler)
// and the sound (against the --audio WAV of the same run).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../tools/png_read.h"
#include "headless_run.h"
#include "platform/host.h"
#include "render/scale.h"

namespace {

// About 20 s: the intro's words and picture, the title screen, the main menu,
// an article, a PgDn glide caught halfway, the page after it, and the exit.
// Only `run` waits, so that every snapshot's virtual time is known.
const std::string kScript =
    "run 2500\nsnap words\n"
    "run 9000\nsnap picture\n"
    "run 4500\nsnap title\n"
    "key SPACE\nrun 1500\nsnap menu\n"
    "key ENTER\nrun 1500\nsnap article\n"
    "key PGDN\nrun 130\nsnap glide\n"
    "run 1370\nsnap paged\n"
    "key ESC\nrun 1200\nkey ESC\n";
const std::map<std::string, uint64_t> kSnapUs = {
    {"words", 2500000},    {"picture", 11500000}, {"title", 16000000}, {"menu", 17500000},
    {"article", 19000000}, {"glide", 19130000},   {"paged", 20500000}};

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

struct Probe {
  std::vector<std::string> streams;  // "video ffv1 480x360", "audio flac 49716 2"
  double duration_s = -1;
};

Probe ProbeFile(const std::filesystem::path& file) {
  std::istringstream lines(Output(std::string(GVH_FFPROBE) + " -v error -show_entries "
                                  "stream=codec_type,codec_name,width,height,sample_rate,channels:format=duration "
                                  "-of default=noprint_wrappers=1 " + Quoted(file)));
  Probe probe;
  std::map<std::string, std::string> stream;
  const auto flush = [&] {
    if (stream.empty()) return;
    std::string s = stream["codec_type"] + " " + stream["codec_name"];
    if (stream["codec_type"] == "video") s += " " + stream["width"] + "x" + stream["height"];
    if (stream["codec_type"] == "audio") s += " " + stream["sample_rate"] + " " + stream["channels"];
    probe.streams.push_back(s);
    stream.clear();
  };
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "duration") {
      flush();
      probe.duration_s = std::stod(value);
    } else {
      if (key == "codec_name") flush();
      stream[key] = value;
    }
  }
  flush();
  return probe;
}

// The times of the video's pictures, in seconds.
std::vector<double> PictureTimesS(const std::filesystem::path& file) {
  std::istringstream lines(Output(std::string(GVH_FFPROBE) + " -v error -select_streams v -show_entries "
                                  "packet=pts_time -of csv=p=0 " + Quoted(file)));
  std::vector<double> times;
  for (std::string line; std::getline(lines, line);) times.push_back(std::stod(line));
  std::sort(times.begin(), times.end());
  return times;
}

// The picture the file shows at `seconds` (the last one that starts by then), as RGB.
std::vector<uint8_t> DecodeFrame(const std::filesystem::path& file, double seconds) {
  const std::vector<double> times = PictureTimesS(file);
  const auto after = std::upper_bound(times.begin(), times.end(), seconds);
  if (after == times.begin()) return {};
  char at[32];
  // An input -ss decodes from the first picture at or after it.
  std::snprintf(at, sizeof at, "%.6f", *std::prev(after));
  const std::string out = Output(std::string(GVH_FFMPEG) + " -v error -ss " + at + " -i " + Quoted(file) +
                                 " -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
  return std::vector<uint8_t>(out.begin(), out.end());
}

// A snapshot PNG as the window draws it at width x height: the 720 x 400 text
// picture, or the 320 x 200 frame buffer (the PNG doubles its pixels).
std::vector<uint8_t> ScaledSnapshot(const std::filesystem::path& png, int width, int height) {
  PngPixels pixels;
  std::string error;
  if (!ReadPng(png.string(), pixels, error)) {
    ADD_FAILURE() << error;
    return {};
  }
  const int step = pixels.width == 640 ? 2 : 1;
  const int source_width = pixels.width / step, source_height = pixels.height / step;
  std::vector<uint32_t> source;
  for (int y = 0; y < source_height; ++y) {
    for (int x = 0; x < source_width; ++x) {
      const uint8_t* p = pixels.At(x * step, y * step);
      source.push_back(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
    }
  }
  const ScaleMap map = MakeScaleMap(source_width, source_height, width, height);
  std::vector<uint32_t> out(static_cast<size_t>(width * height), 0);
  Scale(map, source.data(), out.data(), width, map.box);
  std::vector<uint8_t> rgb;
  for (const uint32_t c : out) {
    rgb.push_back(static_cast<uint8_t>(c >> 16));
    rgb.push_back(static_cast<uint8_t>(c >> 8));
    rgb.push_back(static_cast<uint8_t>(c));
  }
  return rgb;
}

// A snapshot taken when a `run` ends at `us` holds what the program did before
// that moment; the video's frame n holds what it did up to the end of retrace
// n. So the snapshot is the picture of the last frame whose retrace ended
// before `us`, decoded halfway through that frame (clear of the container's
// millisecond rounding).
double FrameMiddleS(uint64_t us) {
  uint64_t n = pc::FrameAt(us);
  while (n > 0 && pc::RetraceEndUs(n) >= us) --n;
  return (n + 0.5) * 500.0 / 35043.0;
}

void ExpectSamePictures(const HeadlessResult& run, const std::filesystem::path& video,
                        const std::vector<std::string>& snaps, int width, int height) {
  for (const std::string& name : snaps) {
    const std::vector<uint8_t> expected = ScaledSnapshot(run.dir / (name + ".png"), width, height);
    const std::vector<uint8_t> decoded = DecodeFrame(video, FrameMiddleS(kSnapUs.at(name)));
    ASSERT_EQ(decoded.size(), expected.size()) << name;
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      if (decoded[i] != expected[i] && differ++ == 0) first = i / 3;
    }
    EXPECT_EQ(differ, 0u) << name << ": first differing pixel at " << first % static_cast<size_t>(width) << ","
                          << first / static_cast<size_t>(width);
  }
}

// The trace's last time (the exit) in seconds.
double EndS(const HeadlessResult& run) {
  return run.trace.empty() ? -1 : static_cast<double>(std::stoull(run.trace.back())) / 1e6;
}

constexpr double kFrameS = 500.0 / 35043.0;
// Matroska, WebM and an MP4's movie header count in milliseconds.
constexpr double kMkvSlackS = kFrameS + 0.001;

TEST(Record, LosslessMkvHasThePicturesOfTheSnapshotsAndTheSamplesOfTheWav) {
  const HeadlessResult run = RunHeadless(kScript, {"--record=show.mkv", "--record-size=480x360", "--audio=show.wav"});
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  EXPECT_EQ(run.stderr_text, "");
  const Probe probe = ProbeFile(run.dir / "show.mkv");
  EXPECT_EQ(probe.streams, (std::vector<std::string>{"video ffv1 480x360", "audio flac 49716 2"}));
  EXPECT_GT(EndS(run), 20.0);
  EXPECT_NEAR(probe.duration_s, EndS(run), kMkvSlackS);

  std::vector<std::string> snaps;
  for (const auto& [name, us] : kSnapUs) snaps.push_back(name);
  ExpectSamePictures(run, run.dir / "show.mkv", snaps, 480, 360);
  // The glide moves: the snapshot taken halfway differs from the page before and after.
  EXPECT_FALSE(run.Snap("glide").SameCells(run.Snap("article")));
  EXPECT_FALSE(run.Snap("glide").SameCells(run.Snap("paged")));

  const std::string wav = ReadFile(run.dir / "show.wav");
  const std::string decoded =
      Output(std::string(GVH_FFMPEG) + " -v error -i " + Quoted(run.dir / "show.mkv") + " -map 0:a -f s16le -");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(decoded.size(), wav.size() - 44);
  EXPECT_TRUE(decoded == wav.substr(44)) << "the recorded sound differs from the WAV";
}

// The mean difference per colour channel between two RGB pictures.
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int{a[i]} - int{b[i]});
  return sum / static_cast<double>(a.size());
}

TEST(Record, Mp4WebmAndGifOpenWithTheirStreamsAndTheRunsLength) {
  const struct {
    const char* file;
    std::vector<std::string> streams;
    double slack_s;  // past the run's end: a last audio frame, a GIF's 1/100 s
  } kCases[] = {
      {"show.mp4", {"video h264 320x240", "audio aac 48000 2"}, kMkvSlackS},
      {"show.webm", {"video vp9 320x240", "audio opus 48000 2"}, 0.020 + 0.002},
      {"show.gif", {"video gif 320x240"}, 0.020 + 0.005},
  };
  for (const auto& c : kCases) {
    const HeadlessResult run = RunHeadless(kScript, {std::string("--record=") + c.file, "--record-size=320x240"});
    ASSERT_EQ(run.status, 0) << c.file << ": " << run.stderr_text;
    EXPECT_EQ(run.stderr_text, "") << c.file;
    const Probe probe = ProbeFile(run.dir / c.file);
    EXPECT_EQ(probe.streams, c.streams) << c.file;
    EXPECT_GE(probe.duration_s, EndS(run) - kFrameS) << c.file;
    EXPECT_LE(probe.duration_s, EndS(run) + c.slack_s) << c.file;
    // Lossy, but the same pictures: the menu and the article page close to
    // their snapshots, far from each other.
    const std::vector<uint8_t> menu = DecodeFrame(run.dir / c.file, FrameMiddleS(kSnapUs.at("menu")));
    const std::vector<uint8_t> article = DecodeFrame(run.dir / c.file, FrameMiddleS(kSnapUs.at("article")));
    EXPECT_LT(MeanDifference(menu, ScaledSnapshot(run.dir / "menu.png", 320, 240)), 3.0) << c.file;
    EXPECT_LT(MeanDifference(article, ScaledSnapshot(run.dir / "article.png", 320, 240)), 3.0) << c.file;
    EXPECT_GT(MeanDifference(menu, article), 20.0) << c.file;
  }
}

// The program with `arguments` (and `environment` before it) in a new folder:
// its status, its standard error and the names it left there.
struct Refusal {
  int status = -1;
  std::string stderr_text;
  std::vector<std::string> left;
};

Refusal RunRefused(const std::string& environment, const std::string& arguments, const std::string& setup = "") {
  static int counter = 0;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("gvh-record-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "run.script") << "idle\n";
  const std::string command = "cd " + Quoted(dir) + " && " + setup + environment + " '" + GVH_BINARY + "' " +
                              arguments + " 2>stderr.txt";
  Refusal refusal;
  const int raw = std::system(command.c_str());
  refusal.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  refusal.stderr_text = ReadFile(dir / "stderr.txt");
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "run.script" && name != "stderr.txt") refusal.left.push_back(name);
  }
  std::sort(refusal.left.begin(), refusal.left.end());
  std::filesystem::remove_all(dir);
  return refusal;
}

TEST(Record, RefusesBadRequestsBeforeAnythingRuns) {
  const std::string headless = "--headless=run.script --trace=trace.txt --audio=sound.wav ";
  // LD_PRELOAD before a sanitizer's runtime: told not to mind.
  const std::string hide = std::string("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 "
                                       "LD_PRELOAD='") + GVH_HIDE_ENCODER_LIB + "' GVH_HIDE_ENCODER=";
  const struct {
    std::string environment, arguments, setup, message;
    std::vector<std::string> left;
  } kCases[] = {
      {"", headless + "--record=show.avi", "", "show.avi: unknown extension (use .mkv, .mp4, .webm, .gif)", {}},
      {"", headless + "--record=show", "", "unknown extension", {}},
      {"", headless + "--record=no/such/folder/show.mkv", "", "No such file or directory", {}},
      {"", headless + "--record=taken.mkv", "mkdir taken.mkv && ", "the recording taken.mkv is a folder", {"taken.mkv"}},
      {"", headless + "--record=trace.txt.mkv --trace=trace.txt.mkv", "", "is the same file as the trace", {}},
      {"", headless + "--record=run.script", "", "the recording run.script is the same file as the script", {}},
      {"", "--record=show.mkv", "", "--record needs --headless=SCRIPT", {}},
      {"", "--terminal --record=show.mkv", "", "--record needs --headless=SCRIPT", {}},
      {"", headless + "--record=show.mkv --record-size=641x480", "", "--record-size wants WIDTHxHEIGHT", {}},
      {"", headless + "--record=show.mkv --record-size=8x6", "", "--record-size wants WIDTHxHEIGHT", {}},
      {"", headless + "--record=show.mkv --record-size=640*480", "", "--record-size wants WIDTHxHEIGHT", {}},
      {"", headless + "--record-size=640x480", "", "--record-size needs --record=FILE", {}},
      {hide + "libx264", headless + "--record=show.mp4", "",
       "show.mp4: the installed FFmpeg libraries have no libx264 encoder (needed for .mp4)", {}},
      {hide + "libopus", headless + "--record=show.webm", "", "have no libopus encoder (needed for .webm)", {}},
      {hide + "ffv1", headless + "--record=show.mkv", "", "have no ffv1 encoder (needed for .mkv)", {}},
  };
  for (const auto& c : kCases) {
    const Refusal refusal = RunRefused(c.environment, c.arguments, c.setup);
    EXPECT_EQ(refusal.status, 2) << c.arguments << ": " << refusal.stderr_text;
    EXPECT_NE(refusal.stderr_text.find(c.message), std::string::npos) << c.arguments << ": " << refusal.stderr_text;
    EXPECT_EQ(refusal.left, c.left) << c.arguments;
  }
  // A recording that fails on the way (a full disk) ends the run with status 4.
  const Refusal full = RunRefused("", headless + "--record=full.mkv --record-size=64x48", "ln -s /dev/full full.mkv && ");
  EXPECT_EQ(full.status, 4) << full.stderr_text;
  EXPECT_NE(full.stderr_text.find("cannot record to full.mkv: flac: No space left on device"), std::string::npos)
      << full.stderr_text;
  // The same program with the shim but nothing hidden records: the shim hides only what it is told.
  const Refusal fine = RunRefused(hide, headless + "--record=show.mp4 --record-size=64x48");
  EXPECT_EQ(fine.status, 3) << fine.stderr_text;
  EXPECT_EQ(fine.left, (std::vector<std::string>{"final.png", "final.txt", "show.mp4", "sound.wav", "trace.txt"}));
}

// A run that ends some other way than the closing screen still leaves a whole
// file, up to its end: a signal (sent once the `words` snapshot is written),
// the exhausted heap (203), a wait for a key no script gives (3).
TEST(Record, EveryWayOutLeavesAPlayableFileUpToTheEnd) {
  const std::string kUntilSignal = "run 2500\nsnap words\nrun 120000\n";
  const struct {
    const char* file;
    const char* size;  // nullptr: the default
    std::string script, environment;
    int signal;  // 0: none
    int status;
    std::vector<std::string> streams;
  } kCases[] = {
      {"end.mkv", nullptr, kUntilSignal, "", SIGTERM, 143, {"video ffv1 1440x1080", "audio flac 49716 2"}},
      {"end.mp4", "320x240", kUntilSignal, "", SIGINT, 130, {"video h264 320x240", "audio aac 48000 2"}},
      {"end.gif", "320x240", kUntilSignal, "", SIGHUP, 129, {"video gif 320x240"}},
      {"end.webm", "320x240", kToMainMenu + "key ENTER\nidle\n", "GVH_HEAP_LIMIT=40499 ", 0, 203,
       {"video vp9 320x240", "audio opus 48000 2"}},
      {"end.mkv", "320x240", "idle\n", "", 0, 3, {"video ffv1 320x240", "audio flac 49716 2"}},
  };
  static int counter = 0;
  for (const auto& c : kCases) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("gvh-record-end-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "run.script") << c.script;
    const std::string run = "cd " + Quoted(dir) + " && " + c.environment + "exec '" + GVH_BINARY +
                            "' --headless=run.script --trace=trace.txt --record=" + c.file +
                            (c.size != nullptr ? std::string(" --record-size=") + c.size : "") + " 2>stderr.txt";
    // Its own process with the signals as a terminal's foreground job has them
    // (a shell's background job would ignore SIGINT).
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
      ::execl("/bin/sh", "sh", "-c", run.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    if (c.signal != 0) {
      for (int i = 0; i < 1200 && !std::filesystem::exists(dir / "words.png"); ++i) ::usleep(50000);
      ::usleep(200000);
      ::kill(pid, c.signal);
    }
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    EXPECT_EQ(status, c.status) << c.file << ": " << ReadFile(dir / "stderr.txt");
    std::vector<std::string> trace;
    std::istringstream lines(ReadFile(dir / "trace.txt"));
    for (std::string line; std::getline(lines, line);) trace.push_back(line);
    ASSERT_FALSE(trace.empty()) << c.file;
    EXPECT_EQ(trace.back().substr(trace.back().find(' ') + 1), "exit " + std::to_string(c.status)) << c.file;
    const double end_s = static_cast<double>(std::stoull(trace.back())) / 1e6;
    const Probe probe = ProbeFile(dir / c.file);
    EXPECT_EQ(probe.streams, c.streams) << c.file;
    EXPECT_GE(probe.duration_s, end_s - kFrameS) << c.file;
    EXPECT_LE(probe.duration_s, end_s + 0.025) << c.file;
    if (c.size == nullptr) {
      // At the default size too the picture is the snapshot through the scaler, pixel for pixel.
      HeadlessResult held;
      held.dir = dir;
      ExpectSamePictures(held, dir / c.file, {"words"}, 1440, 1080);
    } else {
      std::filesystem::remove_all(dir);
    }
  }
}

}  // namespace
