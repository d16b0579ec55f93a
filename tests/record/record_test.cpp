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
#include <cstring>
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

// The file's sound (placed by its timestamps, as a player places it) against
// the --audio WAV, both at 48 kHz: the lag, in samples, at which a stretch of
// the music matches best (positive: the file's sound is late).
int SoundLagSamples(const std::filesystem::path& file, const std::filesystem::path& wav, double at_s) {
  const auto mono = [](const std::string& input, const std::string& filter) {
    const std::string bytes = Output(std::string(GVH_FFMPEG) + " -v error -copyts -i " + input +
                                     " -map 0:a -af " + filter + " -ac 1 -f s16le -");
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  };
  const std::vector<int16_t> reference = mono(Quoted(wav), "aresample=48000");
  const std::vector<int16_t> sound = mono(Quoted(file), "aresample=48000:async=1:first_pts=0");
  constexpr int kWindow = 4800, kMostLag = 480;
  const size_t start = static_cast<size_t>(at_s * 48000);
  if (reference.size() < start + kWindow || sound.size() < start + kWindow + kMostLag) return kMostLag * 2;
  int best_lag = 0;
  double best = -1;
  for (int lag = -kMostLag; lag <= kMostLag; ++lag) {
    double sum = 0;
    for (size_t i = 0; i < kWindow; ++i) sum += static_cast<double>(reference[start + i]) * sound[static_cast<size_t>(static_cast<long>(start + i) + lag)];
    if (sum > best) {
      best = sum;
      best_lag = lag;
    }
  }
  return best_lag;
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
    const HeadlessResult run =
        RunHeadless(kScript, {std::string("--record=") + c.file, "--record-size=320x240", "--audio=show.wav"});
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
    // The pictures start at 0, as the sound does: within half a millisecond of the WAV.
    const std::vector<double> times = PictureTimesS(run.dir / c.file);
    ASSERT_FALSE(times.empty()) << c.file;
    EXPECT_EQ(times.front(), 0.0) << c.file;
    if (c.streams.size() > 1) {
      EXPECT_LE(std::abs(SoundLagSamples(run.dir / c.file, run.dir / "show.wav", 14.0)), 24) << c.file;
    }
  }
}

// A GIF's frames as its blocks say: where each one stands, whether it carries
// its own palette, how long it lasts.
struct GifFrame {
  int left, top, width, height;
  int palette_entries;  // 0: the file's own palette
  int delay_cs;
};

struct GifLayout {
  int width = 0, height = 0;
  bool global_palette = false;
  std::vector<GifFrame> frames;
  bool whole = false;  // read to its trailer without a fault
};

GifLayout ReadGifLayout(const std::string& bytes) {
  GifLayout gif;
  const auto at = [&](size_t i) { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0; };
  const auto word = [&](size_t i) { return at(i) | at(i + 1) << 8; };
  if (bytes.compare(0, 6, "GIF89a") != 0) return gif;
  gif.width = word(6);
  gif.height = word(8);
  gif.global_palette = (at(10) & 0x80) != 0;
  size_t p = 13 + (gif.global_palette ? 3u * (2u << (at(10) & 7)) : 0);
  const auto skip_blocks = [&](size_t q) {
    while (q < bytes.size() && at(q) != 0) q += at(q) + 1u;
    return q + 1;
  };
  int delay = 0;
  while (p < bytes.size()) {
    if (at(p) == 0x3B) {
      gif.whole = true;
      break;
    }
    if (at(p) == 0x21) {
      if (at(p + 1) == 0xF9) delay = word(p + 4);
      p = skip_blocks(p + 2);
    } else if (at(p) == 0x2C) {
      const int packed = at(p + 9);
      const int entries = (packed & 0x80) != 0 ? 2 << (packed & 7) : 0;
      gif.frames.push_back({word(p + 1), word(p + 3), word(p + 5), word(p + 7), entries, delay});
      p = skip_blocks(p + 10 + 3u * static_cast<size_t>(entries) + 1);
    } else {
      break;
    }
  }
  return gif;
}

// A GIF at its own size (960x720): the first frame the whole picture, then
// only the rectangles that changed, each lasting at least 2/100 s, most using
// the file's palette; what ffmpeg decodes from it at every still moment is the
// snapshot drawn at that size, pixel for pixel.
TEST(Record, AGifWritesOnlyWhatChangedAndShowsTheSnapshots) {
  const HeadlessResult run = RunHeadless(kScript, {"--record=show.gif"});
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  EXPECT_EQ(ProbeFile(run.dir / "show.gif").streams, std::vector<std::string>{"video gif 960x720"});
  const GifLayout gif = ReadGifLayout(ReadFile(run.dir / "show.gif"));
  ASSERT_TRUE(gif.whole);
  EXPECT_EQ(gif.width, 960);
  EXPECT_EQ(gif.height, 720);
  EXPECT_TRUE(gif.global_palette);
  ASSERT_GT(gif.frames.size(), 100u);
  const GifFrame& first = gif.frames.front();
  EXPECT_EQ(std::vector<int>({first.left, first.top, first.width, first.height}), std::vector<int>({0, 0, 960, 720}));
  int full = 0, total_cs = 0;
  size_t palette_bytes = 0;
  for (const GifFrame& frame : gif.frames) {
    EXPECT_GE(frame.delay_cs, 2);
    EXPECT_LE(frame.left + frame.width, 960);
    EXPECT_LE(frame.top + frame.height, 720);
    full += frame.width == 960 && frame.height == 720 ? 1 : 0;
    palette_bytes += 3u * static_cast<size_t>(frame.palette_entries);
    total_cs += frame.delay_cs;
  }
  // Whole pictures only where the whole screen changes: the fades of the intro's picture.
  EXPECT_LT(full, static_cast<int>(gif.frames.size()) / 4) << full << " of " << gif.frames.size();
  // A frame's own palette only as large as its colours need: a few per cent of the file at most.
  EXPECT_LT(palette_bytes, ReadFile(run.dir / "show.gif").size() / 50);
  EXPECT_GE(total_cs / 100.0, EndS(run) - 0.005);
  EXPECT_LE(total_cs / 100.0, EndS(run) + kFrameS + 0.025);  // the last frame lasts 2/100 s at least
  // The glide: a picture every 2 or 3 hundredths, each only the rows of text that moved.
  const double glide_s = static_cast<double>(kSnapUs.at("article")) / 1e6;
  int glide_frames = 0;
  double t = 0;
  for (const GifFrame& frame : gif.frames) {
    if (t > glide_s && t < glide_s + 1.0) {
      ++glide_frames;
      EXPECT_LT(frame.height, 720 * 3 / 4) << "at " << t << " s";
      EXPECT_GT(frame.top, 0) << "at " << t << " s";
    }
    t += frame.delay_cs / 100.0;
  }
  EXPECT_GT(glide_frames, 5);
  ExpectSamePictures(run, run.dir / "show.gif", {"words", "title", "menu", "article", "paged"}, 960, 720);
}

// The program with `arguments` (and `environment` before it) in a new folder:
// its status, its standard error and the names it left there.
struct Refusal {
  int status = -1;
  std::string stderr_text;
  std::vector<std::string> left;  // a link as "NAME -> TARGET"
  std::string planted;            // what elsewhere/target holds afterwards
};

// A file standing elsewhere that a link or a second name under the recording's name leads to.
const std::string kPlant = "mkdir elsewhere && echo 'not a video' > elsewhere/target && ";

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
    if (name == "run.script" || name == "stderr.txt") continue;
    refusal.left.push_back(entry.is_symlink() ? name + " -> " + std::filesystem::read_symlink(entry.path()).string()
                                              : name);
  }
  std::sort(refusal.left.begin(), refusal.left.end());
  refusal.planted = ReadFile(dir / "elsewhere" / "target");
  std::filesystem::remove_all(dir);
  return refusal;
}

TEST(Record, RefusesBadRequestsBeforeAnythingRuns) {
  const std::string headless = "--headless=run.script --trace=trace.txt --audio=sound.wav ";
  // LD_PRELOAD before a sanitizer's runtime: told not to mind.
  const std::string preload = std::string("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 "
                                          "LD_PRELOAD='") + GVH_HIDE_ENCODER_LIB + "' ";
  const std::string hide = preload + "GVH_HIDE_ENCODER=";
  const std::string fail_open = preload + "GVH_FAIL_ENCODER_OPEN=";
  const std::vector<std::string> planted = {"elsewhere"};
  const struct {
    std::string environment, arguments, setup, message;
    std::vector<std::string> left;
  } kCases[] = {
      {"", headless + "--record=show.avi", "", "show.avi: unknown extension (use .mkv, .mp4, .webm, .gif)", {}},
      {"", headless + "--record=show", "", "unknown extension", {}},
      {"", headless + "--record=no/such/folder/show.mkv", "", "No such file or directory", {}},
      {"", headless + "--record=taken.mkv", "mkdir taken.mkv && ", "the recording taken.mkv is a folder", {"taken.mkv"}},
      {"", "--headless=run.script --record=trace.txt.mkv --trace=trace.txt.mkv", "", "is the same file as the trace", {}},
      {"", headless + "--record=run.script", "", "the recording run.script is the same file as the script", {}},
      {"", "--record=show.mkv", "", "--record needs --headless=SCRIPT", {}},
      {"", "--terminal --record=show.mkv", "", "--record needs --headless=SCRIPT", {}},
      {"", headless + "--record=show.mkv --record=other.mp4", "", "option '--record' is given twice", {}},
      {"", headless + "--record=show.mkv --record-size=641x480", "", "--record-size wants WIDTHxHEIGHT", {}},
      {"", headless + "--record=show.mkv --record-size=8x6", "", "--record-size wants WIDTHxHEIGHT", {}},
      {"", headless + "--record=show.mkv --record-size=640*480", "", "--record-size wants WIDTHxHEIGHT", {}},
      {"", headless + "--record-size=640x480", "", "--record-size needs --record=FILE", {}},
      // Past what the codec takes: refused with the figures, before an encoder starts.
      {"", headless + "--record=big.mp4 --record-size=8192x8192", "",
       "cannot record to big.mp4: H.264 takes at most 139264 macroblocks a frame (level 6.2, e.g. 8192x4320); "
       "8192x8192 has 262144", {}},
      {"", headless + "--record=big.webm --record-size=8192x8192", "",
       "cannot record to big.webm: VP9 takes at most 35651584 pixels a frame", {}},
      {hide + "libx264", headless + "--record=show.mp4", "",
       "show.mp4: the installed FFmpeg libraries have no libx264 encoder (needed for .mp4)", {}},
      {hide + "libopus", headless + "--record=show.webm", "", "have no libopus encoder (needed for .webm)", {}},
      {hide + "ffv1", headless + "--record=show.mkv", "", "have no ffv1 encoder (needed for .mkv)", {}},
      // An encoder that fails to open: its reason, and no file.
      {fail_open + "libx264", headless + "--record=show.mp4", "",
       "cannot record to show.mp4: cannot start the libx264 encoder: Invalid argument", {}},
      {fail_open + "libopus", headless + "--record=show.webm", "",
       "cannot record to show.webm: cannot start the libopus encoder: Invalid argument", {}},
      // A link or a second name under the name is left as it is, and what it leads to too.
      {"", headless + "--record=link.mp4", kPlant + "ln -s elsewhere/target link.mp4 && ",
       "cannot record to link.mp4: is a symbolic link; it is left as it is", {"elsewhere", "link.mp4 -> elsewhere/target"}},
      {"", headless + "--record=hard.mkv", kPlant + "ln elsewhere/target hard.mkv && ",
       "cannot record to hard.mkv: the file has other names (hard links); it is left as it is",
       {"elsewhere", "hard.mkv"}},
  };
  for (const auto& c : kCases) {
    const Refusal refusal = RunRefused(c.environment, c.arguments, c.setup);
    EXPECT_EQ(refusal.status, 2) << c.arguments << ": " << refusal.stderr_text;
    EXPECT_NE(refusal.stderr_text.find(c.message), std::string::npos) << c.arguments << ": " << refusal.stderr_text;
    EXPECT_EQ(refusal.left, c.left) << c.arguments;
    if (c.setup.find(kPlant) == 0) {
      EXPECT_EQ(refusal.planted, "not a video\n") << c.arguments;
    }
  }
  // One rule for every format: a link to /dev/full is a link, left alone before the run.
  for (const std::string extension : {".mkv", ".mp4", ".webm", ".gif"}) {
    const std::string name = "full" + extension;
    const Refusal full = RunRefused("", headless + "--record=" + name + " --record-size=64x48",
                                    "ln -s /dev/full " + name + " && ");
    EXPECT_EQ(full.status, 2) << name << ": " << full.stderr_text;
    EXPECT_NE(full.stderr_text.find("cannot record to " + name + ": is a symbolic link; it is left as it is"),
              std::string::npos) << full.stderr_text;
    EXPECT_EQ(full.left, std::vector<std::string>{name + " -> /dev/full"});
  }
  // The same program with the shim but nothing hidden records: the shim hides only what it is told.
  const Refusal fine = RunRefused(hide, headless + "--record=show.mp4 --record-size=64x48");
  EXPECT_EQ(fine.status, 3) << fine.stderr_text;
  EXPECT_EQ(fine.left, (std::vector<std::string>{"final.png", "final.txt", "show.mp4", "sound.wav", "trace.txt"}));
}

TEST(Record, RefusesASizeWhoseMemoryTheMachineCannotGive) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's runtime cannot start under an address-space limit (ulimit -v)";
#else
  // 1.5 GB of address space, where 4096x4096 FFV1 takes about 3 GB; 320x240 fits.
  const std::string headless = "--headless=run.script --trace=trace.txt ";
  const Refusal big = RunRefused("", headless + "--record=big.mkv --record-size=4096x4096", "ulimit -v 1500000 && ");
  EXPECT_EQ(big.status, 2) << big.stderr_text;
  EXPECT_NE(big.stderr_text.find("cannot record to big.mkv: at 4096x4096 a .mkv recording takes about "),
            std::string::npos) << big.stderr_text;
  EXPECT_NE(big.stderr_text.find(" of memory, and 1.5 GB is available"), std::string::npos) << big.stderr_text;
  EXPECT_EQ(big.left, std::vector<std::string>{});
  const Refusal small = RunRefused("", headless + "--record=small.mkv --record-size=320x240", "ulimit -v 1500000 && ");
  EXPECT_EQ(small.status, 3) << small.stderr_text;
  EXPECT_EQ(small.left, (std::vector<std::string>{"final.png", "final.txt", "small.mkv", "trace.txt"}));
#endif
}

// A disk that fills while recording: a small tmpfs of our own, mounted in a
// mount namespace of its own (unshare), so that it goes away with the shell
// however the test ends. The run ends with status 4, the temporary is removed
// and what stood under the name before (an earlier recording, or nothing) is
// as it was: nothing unplayable is left under the name.
TEST(Record, AFullDiskEndsWithStatus4AndLeavesTheNameAsItWas) {
  if (std::system("unshare --mount --propagation private sh -c "
                  "'mount -t tmpfs -o size=64k tmpfs /mnt' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace of our own here (unshare --mount, mount -t tmpfs)";
  }
  const struct {
    const char* file;
    bool earlier;  // an earlier recording stands under the name
  } kCases[] = {{"show.mp4", true}, {"show.mkv", false}, {"show.webm", true}, {"show.gif", true}};
  static int counter = 0;
  for (const auto& c : kCases) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("gvh-record-full-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "disk");
    std::ofstream(dir / "idle.script") << "idle\n";
    std::ofstream(dir / "long.script") << kScript;
    const std::string program = std::string("'") + GVH_BINARY + "'";
    // The earlier recording, made beforehand: the intro, small.
    if (c.earlier) {
      const std::string earlier = "cd " + Quoted(dir) + " && " + program + " --headless=idle.script --record-size=64x48 " +
                                  "--record=earlier" + std::filesystem::path(c.file).extension().string() +
                                  " 2>earlier.txt";
      std::system(earlier.c_str());
    }
    const std::string earlier = std::string("earlier") + std::filesystem::path(c.file).extension().string();
    // Room for the earlier file and 160 KiB more, filled long before the run ends.
    std::string inner = "size=$(( ($(stat -c %s " + earlier + " 2>/dev/null || echo 0) / 4096 + 40) * 4096 )); "
                        "mount -t tmpfs -o size=$size tmpfs disk && cd disk && ";
    if (c.earlier) inner += "cp ../" + earlier + " " + c.file + " && ";
    inner += program + " --headless=../long.script --record-size=480x360 --record=" + c.file + " --snapshots=.. " +
             "2>../stderr.txt; echo $? >../status; ls -A >../left.txt; " +
             (c.earlier ? "cmp -s " + std::string(c.file) + " ../" + earlier + " && echo same >../same" : "true");
    std::ofstream(dir / "inner.sh") << inner << "\n";
    const std::string command = "cd " + Quoted(dir) + " && unshare --mount --propagation private sh inner.sh";
    std::system(command.c_str());
    const std::string stderr_text = ReadFile(dir / "stderr.txt");
    EXPECT_EQ(ReadFile(dir / "status"), "4\n") << c.file << ": " << stderr_text << ReadFile(dir / "earlier.txt");
    EXPECT_NE(stderr_text.find(std::string("cannot record to ") + c.file + ": "), std::string::npos) << stderr_text;
    EXPECT_NE(stderr_text.find("No space left on device; the recording was not kept"), std::string::npos)
        << stderr_text;
    // Nothing but the earlier file: no temporary, no half recording.
    EXPECT_EQ(ReadFile(dir / "left.txt"), c.earlier ? std::string(c.file) + "\n" : "") << c.file;
    if (c.earlier) {
      // The name still holds the earlier recording, byte for byte, and it plays.
      EXPECT_EQ(ReadFile(dir / "same"), "same\n") << c.file;
      EXPECT_GT(ProbeFile(dir / ("earlier" + std::filesystem::path(c.file).extension().string())).duration_s, 13.0)
          << c.file << ": " << ReadFile(dir / "earlier.txt");
    }
    std::filesystem::remove_all(dir);
  }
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
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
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

// SIGKILL cannot be caught: the recording is then only its temporary, and
// the name keeps what stood there (here an earlier recording, byte for byte).
TEST(Record, AKilledRunLeavesTheEarlierRecordingUnderTheName) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("gvh-record-kill-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "earlier.script") << "idle\n";
  std::ofstream(dir / "run.script") << "run 2500\nsnap words\nrun 120000\n";
  const std::string program = std::string("'") + GVH_BINARY + "'";
  const std::string earlier = "cd " + Quoted(dir) + " && " + program +
                              " --headless=earlier.script --record=show.mkv --record-size=64x48 2>/dev/null";
  EXPECT_EQ(WEXITSTATUS(std::system(earlier.c_str())), 3);
  const std::string before = ReadFile(dir / "show.mkv");
  ASSERT_GT(before.size(), 0u);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const std::string run = "cd " + Quoted(dir) + " && exec " + program +
                            " --headless=run.script --record=show.mkv --record-size=320x240 2>stderr.txt";
    ::execl("/bin/sh", "sh", "-c", run.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  // Killed once it has recorded a while (the snapshot at 2.5 s of the run is written).
  for (int i = 0; i < 1200 && !std::filesystem::exists(dir / "words.png"); ++i) ::usleep(50000);
  EXPECT_TRUE(std::filesystem::exists(dir / "words.png"));
  ::kill(pid, SIGKILL);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGKILL);
  EXPECT_TRUE(ReadFile(dir / "show.mkv") == before) << "the earlier recording changed";
  EXPECT_GT(ProbeFile(dir / "show.mkv").duration_s, 13.0);
  std::filesystem::remove_all(dir);
}

}  // namespace
