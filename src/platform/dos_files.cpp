// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* DOS file services (int 21h) in the current directory: 3Ch create, 3Dh open,
 * 3Fh read, 40h write, 3Eh close, 41h delete. A failed call leaves its error
 * pending, as the run-time's I/O layer keeps it, and further calls do nothing
 * until FileError() has read it. Files are made with no-follow semantics as
 * regular files readable by the user alone; names with a path are refused, and
 * so is emptying a file that has more than one name.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <set>
#include <string>

#include "platform/machine.h"

namespace pc {
namespace {

using internal::M;

constexpr int kMaxHandles = 8;
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorInvalidHandle = 6;

struct OpenFile {
  int fd = -1;
  std::string name;
};

struct {
  std::array<OpenFile, kMaxHandles> files{};
  std::set<std::string> created{};
  int pending_error = 0;
} state = {};

void Fail(const char* operation, const std::string& name, int error) {
  state.pending_error = error;
  internal::Trace(std::string("file-fail ") + operation + " " + name);
}

bool PlainName(const char* name) {
  return name != nullptr && name[0] != '\0' && std::strchr(name, '/') == nullptr &&
         std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// Opens `name` as a regular file without following a symbolic link; -1 when
// it cannot be had or something other than a regular file stands there.
int OpenRegular(const char* name, int flags) {
  const int fd = ::open(name, flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int Register(int fd, const char* name) {
  for (int h = 0; h < kMaxHandles; ++h) {
    if (state.files[static_cast<size_t>(h)].fd < 0) {
      state.files[static_cast<size_t>(h)] = OpenFile{fd, name};
      return h;
    }
  }
  ::close(fd);
  return -1;
}

OpenFile* Lookup(int handle) {
  if (handle < 0 || handle >= kMaxHandles) return nullptr;
  OpenFile& file = state.files[static_cast<size_t>(handle)];
  return file.fd >= 0 ? &file : nullptr;
}

// One read or write on an open handle, traced with the bytes it moved.
template <typename Io>
int32_t Transfer(int handle, const char* operation, Io io) {
  M().last_op = internal::LastOp::kOther;
  if (state.pending_error != 0) return 0;
  OpenFile* file = Lookup(handle);
  if (file == nullptr) {
    state.pending_error = kErrorInvalidHandle;
    return 0;
  }
  const ssize_t moved = io(file->fd);
  if (moved < 0) {
    Fail(operation, file->name, kErrorAccessDenied);
    return 0;
  }
  internal::Trace(std::string("file-") + operation + " " + file->name + " " + std::to_string(moved));
  return static_cast<int32_t>(moved);
}

}  // namespace

namespace internal {

void RemoveLeftoverFiles() {
  for (OpenFile& file : state.files) {
    if (file.fd >= 0) ::close(file.fd);
    file = OpenFile{};
  }
  // Traced as the program's own deletes are, so the trace accounts for every file.
  for (const std::string& name : state.created) {
    if (::unlink(name.c_str()) == 0) internal::Trace("file-delete " + name);
  }
  state.created.clear();
}

void ResetFiles() {
  for (OpenFile& file : state.files) {
    if (file.fd >= 0) ::close(file.fd);
    file = OpenFile{};
  }
  state.created.clear();
  state.pending_error = 0;
}

}  // namespace internal

int DosCreate(const char* name) {
  M().last_op = internal::LastOp::kOther;
  if (state.pending_error != 0) return -1;
  const std::string shown = name != nullptr ? name : "";
  if (!PlainName(name)) {
    Fail("create", shown, kErrorAccessDenied);
    return -1;
  }
  const int fd = OpenRegular(name, O_WRONLY | O_CREAT);
  // A file with other names (a hard link planted under ours) is not emptied:
  // that would empty every one of them.
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_nlink != 1 || ::ftruncate(fd, 0) != 0) {
    if (fd >= 0) ::close(fd);
    Fail("create", shown, kErrorAccessDenied);
    return -1;
  }
  const int handle = Register(fd, name);
  if (handle < 0) {
    Fail("create", shown, kErrorAccessDenied);
    return -1;
  }
  state.created.insert(shown);
  internal::Trace("file-create " + shown);
  return handle;
}

int DosOpen(const char* name, uint8_t access) {
  M().last_op = internal::LastOp::kOther;
  if (state.pending_error != 0) return -1;
  const std::string shown = name != nullptr ? name : "";
  const int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  const int fd = PlainName(name) ? OpenRegular(name, flags) : -1;
  const int handle = fd >= 0 ? Register(fd, name) : -1;
  if (handle < 0) Fail("open", shown, kErrorFileNotFound);
  return handle;
}

int32_t DosRead(int handle, void* buffer, uint16_t bytes) {
  return Transfer(handle, "read", [&](int fd) { return ::read(fd, buffer, bytes); });
}

int32_t DosWrite(int handle, const void* buffer, uint16_t bytes) {
  return Transfer(handle, "write", [&](int fd) { return ::write(fd, buffer, bytes); });
}

void DosClose(int handle) {
  M().last_op = internal::LastOp::kOther;
  if (state.pending_error != 0) return;
  OpenFile* file = Lookup(handle);
  if (file == nullptr) {
    state.pending_error = kErrorInvalidHandle;
    return;
  }
  if (::close(file->fd) != 0) Fail("close", file->name, kErrorAccessDenied);
  *file = OpenFile{};
}

void DosDelete(const char* name) {
  M().last_op = internal::LastOp::kOther;
  if (state.pending_error != 0) return;
  const std::string shown = name != nullptr ? name : "";
  if (!PlainName(name) || ::unlink(name) != 0) {
    Fail("delete", shown, kErrorFileNotFound);
    return;
  }
  state.created.erase(shown);
  internal::Trace("file-delete " + shown);
}

int FileError() {
  const int error = state.pending_error;
  state.pending_error = 0;
  return error;
}

}  // namespace pc
