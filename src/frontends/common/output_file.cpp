// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "frontends/common/shown_text.h"

// Writes output in two ways. ReplaceFiles checks each target with MayReplace, writes the contents
// to files from CreateTemporary, and renames them once all are complete. Outputs written in place
// go through CheckOutputPath, which judges the path beforehand, and OpenOutputStream, which judges
// the file it actually opened. MayReplace uses lstat, so it sees a link itself and not the link's
// target.
bool MayReplace(const std::string& path, std::string& error) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return true;
    error = ShownPath(path) + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISLNK(info.st_mode)) {
    error = ShownPath(path) + ": is a symbolic link; it is left as it is";
  } else if (!S_ISREG(info.st_mode)) {
    error = ShownPath(path) + ": is not a regular file; it is left as it is";
  } else if (info.st_nlink > 1) {
    error = ShownPath(path) + ": the file has other names (hard links); it is left as it is";
  } else {
    return true;
  }
  return false;
}

// The temporary goes into the target's own folder because rename cannot cross file systems:
// "out/a.txt" gives "out/.a.txt.PID-N.tmp". The counter runs on across calls, so each attempt
// tries a new number.
int CreateTemporary(const std::string& path, std::string& temporary) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name already taken is worth another attempt; other errors go back at once with open's
    // errno.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

namespace {

// write may accept only part of the bytes, so the loop drops what was written and goes on with the
// rest. A return of 0 sets no errno, so EIO stands in to give the caller a reason.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The screen-save file's name: "KVX$SV." and a depth of 1 or more, no leading zero.
bool IsSaveFileName(const std::string& name) {
  const std::string prefix = "KVX$SV.";
  // The size test comes first so that a digit exists to look at: "KVX$SV.12" passes, while
  // "KVX$SV." and "KVX$SV.01" do not.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 || name[prefix.size()] == '0') {
    return false;
  }
  return name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

}  // namespace

bool CheckOutputPath(const std::string& role, const std::string& path, std::string& error) {
  struct stat info {};
  // stat follows links, unlike the lstat in MayReplace, so a link to a regular file or a character
  // device is accepted. A path that cannot be examined, such as a new file, passes this test.
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) {
    const char* what = S_ISFIFO(info.st_mode)  ? "a pipe"
                       : S_ISDIR(info.st_mode) ? "a folder"
                       : S_ISSOCK(info.st_mode) ? "a socket"
                                                : "not a regular file";
    error = role + " " + ShownPath(path) + " is " + what + "; nothing was written";
    return false;
  }
  std::error_code code;
  // The weak form accepts a file that does not exist yet. Both sides are resolved, so "./KVX$SV.1"
  // or a path through a linked folder still compares equal to the current folder.
  const std::filesystem::path where = std::filesystem::weakly_canonical(std::filesystem::absolute(path, code), code);
  const std::filesystem::path here = std::filesystem::weakly_canonical(std::filesystem::current_path(code), code);
  if (!where.empty() && where.parent_path() == here && IsSaveFileName(where.filename().string())) {
    error = role + " " + ShownPath(path) + " is the magazine's own screen-save file; nothing was written";
    return false;
  }
  return true;
}

std::FILE* OpenOutputStream(const std::string& path) {
  // With O_NONBLOCK, opening a pipe that has no reader fails with ENXIO instead of waiting for
  // one.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return nullptr;
  struct stat info {};
  // A pipe that does have a reader opens without error, so the descriptor itself is examined.
  // errno is set after the close, which could change it.
  if (::fstat(fd, &info) != 0 || (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode))) {
    ::close(fd);
    errno = ENXIO;
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "w");
  // On success the stream owns the descriptor and fclose will close it; only a failed fdopen
  // leaves it to be closed here.
  if (file == nullptr) ::close(fd);
  return file;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error) {
  return ReplaceFiles({{path, bytes}}, error);
}

bool ReplaceFiles(const std::vector<std::pair<std::string, std::string_view>>& files, std::string& error) {
  for (const auto& file : files) {
    if (!MayReplace(file.first, error)) return false;
  }
  // Every file whole under its temporary name first; then the renames.
  std::vector<std::string> temporaries;
  // `renamed` counts the files already moved into place; those are removed under their final
  // names, the rest under their temporary ones. With three files and the second rename failing,
  // files[0], temporaries[1] and temporaries[2] go. The errno comes in by value, so unlink cannot
  // alter the reason reported.
  const auto fail = [&](const std::string& path, int failure, size_t renamed) {
    for (size_t i = 0; i < temporaries.size(); ++i) {
      ::unlink(i < renamed ? files[i].first.c_str() : temporaries[i].c_str());
    }
    error = ShownPath(path) + ": " + std::strerror(failure);
    return false;
  };
  for (const auto& [path, bytes] : files) {
    std::string temporary;
    const int fd = CreateTemporary(path, temporary);
    if (fd < 0) return fail(path, errno, 0);
    // Recorded before the write, so that a failed write has its temporary removed too.
    temporaries.push_back(temporary);
    int failure = WriteAll(fd, bytes) ? 0 : errno;
    // close can report a write error of its own, so it is checked before any rename. An earlier
    // failure of WriteAll keeps its errno.
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) return fail(path, failure, 0);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (::rename(temporaries[i].c_str(), files[i].first.c_str()) != 0) return fail(files[i].first, errno, i);
  }
  return true;
}
