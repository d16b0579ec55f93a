// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* DOS file services (int 21h) in the current directory: 3Ch create, 3Dh open,
 * 3Fh read, 40h write, 3Eh close, 41h delete. A failed call leaves its error
 * pending, as the run-time's I/O layer keeps it, and further calls do nothing
 * until FileError() has read it. Files are made with no-follow semantics as
 * regular files readable by the user alone; names with a path are refused, and
 * so is emptying a file that has more than one name.
 *
 * A file the run creates is its own until it deletes it: created new (never
 * over a file that stands there: another run's, or someone's own) and held
 * under an exclusive lock, so that two runs in one folder never use one file,
 * and only that very file is opened, emptied or deleted under its name later.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <map>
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

// A file the run made: a descriptor that holds its lock (and tells its inode)
// until the run deletes it.
struct Created {
  int lock_fd = -1;
};

struct {
  std::array<OpenFile, kMaxHandles> files{};
  std::map<std::string, Created> created{};
  std::set<std::string> noted{};  // names said to be in the way once already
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

// Whether `fd` is the very file the run created under `name`.
bool IsOurs(const std::string& name, int fd) {
  const auto found = state.created.find(name);
  struct stat ours {}, other {};
  return found != state.created.end() && ::fstat(found->second.lock_fd, &ours) == 0 && ::fstat(fd, &other) == 0 &&
         ours.st_dev == other.st_dev && ours.st_ino == other.st_ino;
}

// Whether what stands under `name` now is the very file the run created.
bool StillOurs(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  const bool ours = fd >= 0 && IsOurs(name, fd);
  if (fd >= 0) ::close(fd);
  return ours;
}

// Makes `name` new, locked before any other run can see it where the system
// allows (an unnamed file given its name), else locked at once after its
// creation; -1 with errno EEXIST when something stands there already.
int CreateLocked(const char* name) {
  const int unnamed = ::open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (unnamed >= 0) {
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
    if (::flock(unnamed, LOCK_EX | LOCK_NB) == 0 &&
        ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) {
      return unnamed;
    }
    const int error = errno;
    ::close(unnamed);
    if (error == EEXIST) {
      errno = EEXIST;
      return -1;
    }
  }
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Another run locked it in the moment between: it is theirs now.
    ::close(fd);
    errno = EEXIST;
    return -1;
  }
  return fd;
}

// Something stands under a name the run would create: another run's file
// (locked) is left to it quietly; anything else is someone's own, left as it
// is with one line to say so.
void InTheWay(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    struct stat info {};
    const bool held = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) != 0 &&
                      errno == EWOULDBLOCK;
    ::close(fd);
    if (held) return;
  }
  if (!state.noted.insert(name).second) return;
  internal::Note(name + " in the current folder is not this run's own file: it is left as it is, and "
                 "the screen it would have saved is kept in memory");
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
  // Traced as the program's own deletes are, so the trace accounts for every
  // file. Only the very file made goes: what was put in its place stays.
  for (const auto& [name, created] : state.created) {
    if (StillOurs(name) && ::unlink(name.c_str()) == 0) internal::Trace("file-delete " + name);
    ::close(created.lock_fd);
  }
  state.created.clear();
}

void ResetFiles() {
  for (OpenFile& file : state.files) {
    if (file.fd >= 0) ::close(file.fd);
    file = OpenFile{};
  }
  for (const auto& entry : state.created) ::close(entry.second.lock_fd);
  state.created.clear();
  state.noted.clear();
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
  int fd = -1;
  const auto created = state.created.find(shown);
  if (created != state.created.end() && !StillOurs(shown)) {
    // Gone from under its name (removed, or something put there): made anew.
    ::close(created->second.lock_fd);
    state.created.erase(created);
  }
  if (state.created.count(shown) != 0) {
    // Our own file again (a delete that failed): emptied and reused, as DOS
    // does, when it is still that very file with no other name.
    fd = OpenRegular(name, O_WRONLY);
    struct stat info {};
    if (fd >= 0 && (!IsOurs(shown, fd) || ::fstat(fd, &info) != 0 || info.st_nlink != 1 || ::ftruncate(fd, 0) != 0)) {
      ::close(fd);
      fd = -1;
    }
  } else {
    fd = CreateLocked(name);
    if (fd < 0 && errno == EEXIST) InTheWay(shown);
    if (fd >= 0) {
      const int lock_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);  // the same open file: its lock
      if (lock_fd < 0) {
        ::unlink(name);
        ::close(fd);
        fd = -1;
      } else {
        state.created[shown] = Created{lock_fd};
      }
    }
  }
  const int handle = fd >= 0 ? Register(fd, name) : -1;
  if (handle < 0) {
    Fail("create", shown, kErrorAccessDenied);
    return -1;
  }
  internal::Trace("file-create " + shown);
  return handle;
}

int DosOpen(const char* name, uint8_t access) {
  M().last_op = internal::LastOp::kOther;
  if (state.pending_error != 0) return -1;
  const std::string shown = name != nullptr ? name : "";
  const int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  int fd = PlainName(name) ? OpenRegular(name, flags) : -1;
  // A name the run created opens only as that very file, not what was put in its place.
  if (fd >= 0 && state.created.count(shown) != 0 && !IsOurs(shown, fd)) {
    ::close(fd);
    fd = -1;
  }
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
  // A name the run created is deleted only while it is still that very file.
  const auto created = state.created.find(shown);
  if (!PlainName(name) || (created != state.created.end() && !StillOurs(shown)) || ::unlink(name) != 0) {
    Fail("delete", shown, kErrorFileNotFound);
    return;
  }
  if (created != state.created.end()) {
    ::close(created->second.lock_fd);
    state.created.erase(created);
  }
  internal::Trace("file-delete " + shown);
}

int FileError() {
  const int error = state.pending_error;
  state.pending_error = 0;
  return error;
}

}  // namespace pc
