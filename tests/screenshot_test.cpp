// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The screenshot's folder (the environment, user-dirs.dirs, the current
// folder) and what is said when one named is passed by, its names, its
// picture (the window's at 960 x 720), and a file made only where none stands.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "../tools/png_read.h"
#include "frontends/common/screenshot.h"
#include "platform/host.h"
#include "render/render.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the test's length (nullopt: unset).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path FreshDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("gvh-shot-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(Screenshot, TheKeyIsCtrlF5AsTheBiosGivesIt) {
  EXPECT_TRUE(IsScreenshotKey(pc::Key{0, 0x62}));
  EXPECT_FALSE(IsScreenshotKey(pc::Key{0, 0x3F}));  // F5 alone
  EXPECT_FALSE(IsScreenshotKey(pc::Key{'b', 0x62}));
}

TEST(Screenshot, FolderFromTheEnvironmentThenUserDirsThenHere) {
  const fs::path home = FreshDir("home");
  fs::create_directories(home / ".config");
  fs::create_directories(home / "Bilder");
  fs::create_directories(home / "elsewhere");
  const std::string here = fs::current_path().string();
  const struct {
    std::optional<std::string> environment;  // XDG_PICTURES_DIR
    std::string user_dirs;                   // the line in user-dirs.dirs; empty: no file
    std::string expected;
    std::string note;  // why a folder named was passed by
  } kCases[] = {
      {(home / "elsewhere").string(), "XDG_PICTURES_DIR=\"$HOME/Bilder\"", (home / "elsewhere").string(), ""},
      {std::nullopt, "XDG_PICTURES_DIR=\"$HOME/Bilder\"", (home / "Bilder").string(), ""},
      {"", "  XDG_PICTURES_DIR=\"" + (home / "elsewhere").string() + "\"", (home / "elsewhere").string(), ""},
      {(home / "missing").string(), "XDG_PICTURES_DIR=\"$HOME/Bilder\"", (home / "Bilder").string(),
       "XDG_PICTURES_DIR " + (home / "missing").string() + " is not a folder"},
      {(home / "missing").string(), "", here, "XDG_PICTURES_DIR " + (home / "missing").string() + " is not a folder"},
      {"relative/path", "", here, "XDG_PICTURES_DIR relative/path is not an absolute path"},
      {std::nullopt, "XDG_PICTURES_DIR=\"$HOME/Missing\"", here,
       "the pictures folder " + (home / "Missing").string() + " (user-dirs.dirs) is not a folder"},
      {(home / "gone").string(), "XDG_PICTURES_DIR=\"$HOME/Missing\"", here,
       "XDG_PICTURES_DIR " + (home / "gone").string() + " is not a folder; the pictures folder " +
           (home / "Missing").string() + " (user-dirs.dirs) is not a folder"},
      {std::nullopt, "# XDG_PICTURES_DIR=\"$HOME/Bilder\"", here, ""},
      {std::nullopt, "XDG_PICTURES_DIR=Bilder", here, ""},
      {std::nullopt, "XDG_PICTURES_DIRS=\"$HOME/Bilder\"", here, ""},
      {std::nullopt, "", here, ""},
  };
  const ScopedEnv home_env("HOME", home.string());
  const ScopedEnv config_env("XDG_CONFIG_HOME", std::nullopt);
  for (const auto& c : kCases) {
    const ScopedEnv pictures("XDG_PICTURES_DIR", c.environment);
    fs::remove(home / ".config/user-dirs.dirs");
    if (!c.user_dirs.empty()) {
      std::ofstream(home / ".config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" << c.user_dirs << "\n";
    }
    const ScreenshotPlace place = ScreenshotFolder();
    EXPECT_EQ(place.folder, c.expected) << c.environment.value_or("(unset)") << " / " << c.user_dirs;
    EXPECT_EQ(place.note, c.note) << c.environment.value_or("(unset)") << " / " << c.user_dirs;
  }
  // XDG_CONFIG_HOME moves the file.
  fs::create_directories(home / "config2");
  std::ofstream(home / "config2/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/elsewhere\"\n";
  const ScopedEnv moved("XDG_CONFIG_HOME", (home / "config2").string());
  const ScopedEnv pictures("XDG_PICTURES_DIR", std::nullopt);
  EXPECT_EQ(ScreenshotFolder().folder, (home / "elsewhere").string());
  // Said when taken: the absolute path, then why the folder named was passed by.
  const ScopedEnv missing("XDG_PICTURES_DIR", (home / "missing").string());
  const fs::path before = fs::current_path();
  fs::current_path(home);
  pc::ResetMachine();
  const std::string said = TakeScreenshot();
  fs::current_path(before);
  EXPECT_EQ(said.rfind("screenshot saved: " + (home / "elsewhere").string() + "/glimmervoxhaven-", 0), 0u) << said;
  EXPECT_NE(said.find(".png (XDG_PICTURES_DIR " + (home / "missing").string() + " is not a folder)"),
            std::string::npos) << said;
  fs::remove_all(home);
}

// user-dirs.dirs as something that never ends or never answers: the folder is
// found at once (here), without reading more than a small file's worth.
TEST(Screenshot, AUserDirsThatIsNoSmallFileIsNotRead) {
  const fs::path home = FreshDir("home-odd");
  fs::create_directories(home / ".config");
  const fs::path file = home / ".config/user-dirs.dirs";
  const ScopedEnv home_env("HOME", home.string());
  const ScopedEnv config_env("XDG_CONFIG_HOME", std::nullopt);
  const ScopedEnv pictures("XDG_PICTURES_DIR", std::nullopt);
  fs::create_directories(home / "Bilder");
  const std::string here = fs::current_path().string();
  struct Case { const char* what; std::function<void()> plant; std::string expected; };
  const Case cases[] = {
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }, here},
      {"a pipe nobody writes to", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, here},
      {"a folder", [&] { fs::create_directory(file); }, here},
      // The line past the bound is not read; one within it is.
      {"a huge file", [&] { std::ofstream(file) << std::string(1 << 20, '#') << "\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n"; }, here},
      {"a small file", [&] { std::ofstream(file) << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"; }, (home / "Bilder").string()},
  };
  for (const Case& c : cases) {
    fs::remove_all(file);
    c.plant();
    EXPECT_EQ(ScreenshotFolder().folder, c.expected) << c.what;
  }
  fs::remove_all(home);
}

TEST(Screenshot, NamesCarryTheDateAndTime) {
  std::tm when{};
  when.tm_year = 2024 - 1900;
  when.tm_mon = 4;
  when.tm_mday = 1;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 7;
  EXPECT_EQ(ScreenshotName(when, 1), "glimmervoxhaven-2024-05-01-09-05-07.png");
  EXPECT_EQ(ScreenshotName(when, 3), "glimmervoxhaven-2024-05-01-09-05-07-3.png");
}

TEST(Screenshot, WritesTheSnapshotPictureUnderANewNameNeverThroughALink) {
  pc::ResetMachine();
  const char kWords[] = "Ctrl+F5";
  for (int i = 0; kWords[i] != '\0'; ++i) {
    pc::TextPage()[i * 2] = static_cast<uint8_t>(kWords[i]);
    pc::TextPage()[i * 2 + 1] = 0x1E;
  }
  const pc::Screen screen = pc::CurrentScreen();
  // As the window draws it at its first size: 4:3, sharply scaled.
  const Image expected = RenderShown(screen, 960, 720);
  const fs::path dir = FreshDir("save");
  // Links planted under the names of this second and the next: each points at a
  // file that must stay as it is, or at nothing.
  std::ofstream(dir / "victim") << "keep me";
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now; t <= now + 1; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    fs::create_symlink(dir / "victim", dir / ScreenshotName(local, 1));
    fs::create_symlink(dir / "nowhere", dir / ScreenshotName(local, 2));
  }
  std::string path, error;
  ASSERT_TRUE(SaveScreenshot(screen, dir.string(), path, error)) << error;
  EXPECT_FALSE(fs::is_symlink(path)) << path;
  EXPECT_NE(path.find("-3.png"), std::string::npos) << path;
  std::string second;
  ASSERT_TRUE(SaveScreenshot(screen, dir.string(), second, error)) << error;
  EXPECT_NE(second, path);
  EXPECT_EQ(ReadText(dir / "victim"), "keep me");
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  PngPixels pixels;
  ASSERT_TRUE(ReadPng(path, pixels, error)) << error;
  EXPECT_EQ(pixels.width, 960);
  EXPECT_EQ(pixels.height, 720);
  EXPECT_TRUE(pixels.rgb == expected.rgb);

  // A folder that is not there: a reason, and no file anywhere.
  EXPECT_FALSE(SaveScreenshot(screen, (dir / "gone").string(), path, error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  fs::remove_all(dir);
}

}  // namespace
