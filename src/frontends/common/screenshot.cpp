// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/screenshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "frontends/common/host_keys.h"
#include "frontends/common/shown_text.h"
#include "render/png.h"
#include "render/render.h"

namespace {

constexpr int kMostAttempts = 100;

bool IsFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The settings file xdg-user-dirs writes is a few hundred bytes; more than this
// is no such file, and only a regular file is read (a pipe or a device named
// there would hold or flood the key that asked).
constexpr size_t kMostUserDirsBytes = 64 * 1024;

std::string ReadSmallFile(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    char buffer[4096];
    ssize_t n;
    while (text.size() < kMostUserDirsBytes && (n = ::read(fd, buffer, sizeof buffer)) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    if (text.size() > kMostUserDirsBytes) text.resize(kMostUserDirsBytes);
  }
  ::close(fd);
  return text;
}

// XDG_PICTURES_DIR="$HOME/Pictures" or ="/absolute/path", as xdg-user-dirs
// writes user-dirs.dirs; anything else there is not ours to guess at.
std::string PicturesFromUserDirs() {
  const std::string home = Environment("HOME");
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') config = home.empty() ? "" : home + "/.config";
  if (config.empty()) return "";
  std::istringstream in(ReadSmallFile(config + "/user-dirs.dirs"));
  const std::string key = "XDG_PICTURES_DIR=\"";
  for (std::string line; std::getline(in, line);) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    const size_t end = line.find('"', start + key.size());
    if (end == std::string::npos) continue;
    const std::string value = line.substr(start + key.size(), end - start - key.size());
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) return home + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return "";
}

}  // namespace

bool IsScreenshotKey(pc::Key key) { return HostKeyFor(key) == HostKey::kScreenshot; }

ScreenshotPlace ScreenshotFolder() {
  ScreenshotPlace place;
  const auto passed_by = [&](const std::string& why) { place.note += (place.note.empty() ? "" : "; ") + why; };
  const std::string from_environment = Environment("XDG_PICTURES_DIR");
  if (!from_environment.empty() && from_environment[0] == '/' && IsFolder(from_environment)) {
    place.folder = from_environment;
    return place;
  }
  if (!from_environment.empty()) {
    passed_by("XDG_PICTURES_DIR " + ShownPath(from_environment) +
              (from_environment[0] == '/' ? " is not a folder" : " is not an absolute path"));
  }
  const std::string from_file = PicturesFromUserDirs();
  if (IsFolder(from_file)) {
    place.folder = from_file;
    return place;
  }
  if (!from_file.empty()) passed_by("the pictures folder " + ShownPath(from_file) + " (user-dirs.dirs) is not a folder");
  std::error_code code;
  const std::filesystem::path here = std::filesystem::current_path(code);
  place.folder = (code ? std::filesystem::path(".") : here).string();
  return place;
}

std::string ScreenshotName(const std::tm& local_time, int attempt) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H-%M-%S", &local_time);
  // Appended piece by piece: g++ 12 misreads `"-" + std::to_string(n)` as an
  // overlapping copy (-Wrestrict) once inlined.
  std::string name = "glimmervoxhaven-";
  name += stamp;
  if (attempt > 1) {
    name += '-';
    name += std::to_string(attempt);
  }
  name += ".png";
  return name;
}

namespace {

// All of `bytes` into `fd`, which is closed; false with errno set when any of it fails.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int saved = n < 0 ? errno : EIO;
      ::close(fd);
      errno = saved;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return ::close(fd) == 0;
}

}  // namespace

bool SaveScreenshot(const pc::Screen& screen, const std::string& folder, std::string& path, std::string& error) {
  std::string bytes;
  if (!EncodePng(RenderShown(screen, kScreenshotWidth, kScreenshotHeight), bytes, error)) return false;
  const std::time_t now = std::time(nullptr);
  std::tm local_time{};
  localtime_r(&now, &local_time);
  for (int attempt = 1; attempt <= kMostAttempts; ++attempt) {
    path = folder + "/" + ScreenshotName(local_time, attempt);
    // Made here and now, or not at all: O_EXCL neither reuses a file nor follows a link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0 || !WriteAll(fd, bytes)) {
      error = ShownPath(path) + ": " + std::strerror(errno);
      if (fd >= 0) ::unlink(path.c_str());
      return false;
    }
    return true;
  }
  error = "every name for this second is taken in " + folder;
  return false;
}

std::string TakeScreenshot() {
  const ScreenshotPlace place = ScreenshotFolder();
  const std::string why = place.note.empty() ? "" : " (" + place.note + ")";
  std::string path, error;
  if (!SaveScreenshot(pc::CurrentScreen(), place.folder, path, error)) return "screenshot failed: " + error + why;
  return "screenshot saved: " + ShownPath(path) + why;
}
