// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The files the host program writes for others to read (snapshots, exported
// content, WAV) and the text its error lines show: never through a planted
// link, never half a file, never a control byte to the terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "audio_levels.h"
#include "frontends/common/export_content.h"
#include "frontends/common/output_file.h"
#include "frontends/common/shown_text.h"
#include "frontends/common/trace_file.h"
#include "frontends/common/wav_writer.h"
#include "platform/host.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder for one test, removed after it.
struct Folder {
  Folder() : path(fs::temp_directory_path() / ("gvh-out-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path path;
};

TEST(ReplaceFile, LeavesWhatIsPlantedUnderTheNameAlone) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& dir)> plant;  // at dir/out, with dir/target holding "kept"
    const char* reason;
  };
  const Case cases[] = {
      {"a symbolic link", [](const fs::path& d) { fs::create_symlink("target", d / "out"); }, "is a symbolic link"},
      {"a link to nothing", [](const fs::path& d) { fs::create_symlink("missing", d / "out"); }, "is a symbolic link"},
      {"a hard link", [](const fs::path& d) { fs::create_hard_link(d / "target", d / "out"); }, "has other names"},
      {"a folder", [](const fs::path& d) { fs::create_directory(d / "out"); }, "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    std::ofstream(folder.path / "target") << "kept";
    c.plant(folder.path);
    const std::vector<std::string> before = folder.Names();
    std::string error;
    EXPECT_FALSE(ReplaceFile((folder.path / "out").string(), "new bytes", error));
    EXPECT_NE(error.find((folder.path / "out").string() + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(Contents(folder.path / "target"), "kept");
    EXPECT_EQ(folder.Names(), before);  // no temporary file stays either
  }
}

TEST(ReplaceFile, WritesANewFileOrReplacesOneWhole) {
  Folder folder;
  const fs::path out = folder.path / "out";
  std::string error;
  ASSERT_TRUE(ReplaceFile(out.string(), "first", error)) << error;
  EXPECT_EQ(Contents(out), "first");
  // A reader holding the old file keeps reading it whole: the new one is renamed into place.
  std::ifstream reader(out, std::ios::binary);
  ASSERT_TRUE(ReplaceFile(out.string(), std::string(100000, 'x'), error)) << error;
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "first");
  EXPECT_EQ(Contents(out), std::string(100000, 'x'));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"out"});
  struct stat info {};
  ASSERT_EQ(::stat(out.c_str(), &info), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);  // as any file the user makes
  EXPECT_FALSE(ReplaceFile((folder.path / "no-such-folder" / "out").string(), "x", error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(ExportContent, RefusesPlantedLinksAndSaysWhyAFolderCannotBeMade) {
  Folder folder;
  std::ofstream(folder.path / "target") << "kept";
  const fs::path into = folder.path / "export";
  fs::create_directory(into);
  fs::create_symlink("../target", into / "title-screen.bin");
  std::string error;
  EXPECT_EQ(ExportContent(into.string(), error), pc::kOutputFailedStatus);
  EXPECT_NE(error.find("title-screen.bin: is a symbolic link"), std::string::npos) << error;
  EXPECT_EQ(Contents(folder.path / "target"), "kept");
  EXPECT_TRUE(fs::is_symlink(into / "title-screen.bin"));

  // A folder named by a link to nothing: the link is the reason, not "File exists".
  fs::create_symlink("nowhere", folder.path / "dangling");
  for (const fs::path& dir : {folder.path / "dangling", folder.path / "dangling" / "below"}) {
    EXPECT_EQ(ExportContent(dir.string(), error), 2);
    EXPECT_NE(error.find((folder.path / "dangling").string() + " is a symbolic link to something that does not exist"),
              std::string::npos)
        << error;
    EXPECT_EQ(error.find("File exists"), std::string::npos) << error;
  }
  EXPECT_FALSE(fs::exists(folder.path / "nowhere"));
}

// The trace of every front-end (and the audio) refuses what would hold the
// start or is the magazine's own file, before anything is written.
TEST(TraceFile, RefusesAPipeAFolderAndTheSaveFileAndTakesDevices) {
  const Folder folder;
  const fs::path old = fs::current_path();
  fs::current_path(folder.path);
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  fs::create_directory("sub");
  struct Case { const char* path; const char* reason; };
  const Case cases[] = {
      {"pipe", "the trace pipe is a pipe; nothing was written"},
      {"sub", "the trace sub is a folder; nothing was written"},
      {"KVX$SV.1", "the trace KVX$SV.1 is the magazine's own screen-save file; nothing was written"},
      {"sub/../KVX$SV.7", "the trace sub/../KVX$SV.7 is the magazine's own screen-save file"},
      {"/dev/null", nullptr},
      {"sub/KVX$SV.1", nullptr},  // not in the current folder: not the magazine's
      {"KVX$SV.01", nullptr},
      {"trace.txt", nullptr},
  };
  for (const Case& c : cases) {
    TraceFile trace;
    std::string error;
    EXPECT_EQ(trace.Open(c.path, error), c.reason == nullptr) << c.path << ": " << error;
    if (c.reason != nullptr) {
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    trace.Close();
  }
  EXPECT_TRUE(fs::is_fifo("pipe"));
  EXPECT_FALSE(fs::exists("KVX$SV.1"));
  WavWriter wav;
  std::string error;
  EXPECT_FALSE(wav.Open("pipe", 49716, 2, error)) << "a pipe put there after the check";
  fs::current_path(old);
}

TEST(WavWriter, StopsAtItsLimitWithAValidFileAndAReason) {
  Folder folder;
  const fs::path path = folder.path / "a.wav";
  WavWriter wav(1002);  // rounds down to whole stereo frames: 1000 bytes
  std::string error;
  ASSERT_TRUE(wav.Open(path.string(), 49716, 2, error)) << error;
  std::vector<int16_t> samples(400);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 7 - 1000);
  EXPECT_TRUE(wav.Write(samples.data(), samples.size()));   // 800 bytes
  EXPECT_FALSE(wav.Write(samples.data(), samples.size()));  // 100 of these fit
  EXPECT_FALSE(wav.Write(samples.data(), 2));
  EXPECT_FALSE(wav.Close(error));
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  EXPECT_NE(error.find("4 GiB"), std::string::npos) << error;
  const Audio audio = ReadWav(path);
  ASSERT_EQ(audio.samples.size(), 500u);
  EXPECT_EQ(audio.samples[400], samples[0]);
  EXPECT_EQ(audio.samples[499], samples[99]);
  const std::string bytes = Contents(path);
  ASSERT_EQ(bytes.size(), 1044u);
  uint32_t riff_size = 0;
  std::memcpy(&riff_size, bytes.data() + 4, 4);
  EXPECT_EQ(riff_size, 1036u);
  // The format's own limit: whole frames, the RIFF size still within 32 bits.
  EXPECT_EQ(kWavMaxDataBytes / 4 * 4 + 36, 0xFFFFFFFCu);
}

TEST(WavWriter, AFailedWriteIsReportedWithTheReason) {
  WavWriter wav;
  std::string error;
  ASSERT_TRUE(wav.Open("/dev/full", 49716, 2, error)) << error;
  const std::vector<int16_t> samples(100000);
  EXPECT_FALSE(wav.Write(samples.data(), samples.size()));
  EXPECT_FALSE(wav.Close(error));
  EXPECT_EQ(error, "cannot write the audio to /dev/full: No space left on device");
}

TEST(Shown, ControlBytesAreEscapedAndLongTextIsCut) {
  struct Case { std::string text, shown; };
  const Case cases[] = {
      {"PLAIN-key_1", "PLAIN-key_1"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {"a\tb\rc\x7f", "a\\x09b\\x0dc\\x7f"},
      {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},      // C1 CSI, as UTF-8
      {"\x9b" "31m\xff", "\\x9b31m\\xff"},     // bytes that are not UTF-8
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
      {"\xc3", "\\xc3"},                       // a lead byte and nothing after it
      {std::string(60, 'A'), std::string(60, 'A')},
      {std::string(61, 'A'), std::string(60, 'A') + "..."},
      {std::string(1000000, '\x1b'), [] {
         std::string s;
         for (int i = 0; i < 60; ++i) s += "\\x1b";
         return s + "...";
       }()},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.text), c.shown) << c.shown;
}

}  // namespace
