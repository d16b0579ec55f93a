// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/record/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontends/common/output_file.h"
#include "frontends/common/shown_text.h"

extern "C" {
#include <libavutil/mem.h>
}

// The temporary's descriptor, shared by the container's writer and the
// readers it opens; the first failure is kept for the message.
struct RecordFile::Sink {
  // -1 while no file is open; Append and WriteAt then refuse, and Discard has nothing to close.
  int fd = -1;
  int error = 0;  // errno
};

namespace {

constexpr int kBufferBytes = 1 << 16;

// libavformat 61 made the written buffer const.
#if LIBAVFORMAT_VERSION_MAJOR < 61
using WrittenBytes = uint8_t*;
#else
using WrittenBytes = const uint8_t*;
#endif

// Serves both the container's writer and Append. Either all `size` bytes are written or an error
// is returned: if write() takes 40000 of 65536 bytes, the loop goes on with the other 25536.
int Write(void* opaque, WrittenBytes bytes, int size) {
  auto* sink = static_cast<RecordFile::Sink*>(opaque);
  // After one failure nothing more is written here, so later bytes cannot land behind a gap.
  if (sink->error != 0) return AVERROR(sink->error);
  int done = 0;
  while (done < size) {
    const ssize_t n = ::write(sink->fd, bytes + done, static_cast<size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of 0 sets no errno, so it is recorded as EIO to keep the loop from spinning.
      sink->error = n < 0 ? errno : EIO;
      return AVERROR(sink->error);
    }
    done += static_cast<int>(n);
  }
  return size;
}

// With a null `position` this moves the descriptor's own offset; otherwise it only computes a new
// `*position` and leaves the descriptor alone.
int64_t SeekIn(int fd, int64_t offset, int whence, int64_t* position) {
  // libavformat asks for the file's size through the seek callback; nothing moves.
  if ((whence & AVSEEK_SIZE) != 0) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : AVERROR(errno);
  }
  // AVSEEK_FORCE is a libavformat hint that lseek does not know, so it is taken off first.
  whence &= ~AVSEEK_FORCE;
  if (position == nullptr) {
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
  }
  // A reader keeps its own place: the writer's offset is the descriptor's.
  int64_t base = 0;
  if (whence == SEEK_CUR) base = *position;
  // For a file of 5000 bytes, SEEK_END with -100 gives 4900. A failed size query is negative and
  // is caught by the next check.
  if (whence == SEEK_END) base = SeekIn(fd, 0, AVSEEK_SIZE, nullptr);
  if (base < 0 || (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)) return AVERROR(EINVAL);
  *position = base + offset;
  return *position;
}

int64_t SeekWriter(void* opaque, int64_t offset, int whence) {
  return SeekIn(static_cast<RecordFile::Sink*>(opaque)->fd, offset, whence, nullptr);
}

// What the MP4 muxer reads back to move its index to the front.
struct Reader {
  int fd;
  int64_t position;
};

int Read(void* opaque, uint8_t* bytes, int size) {
  auto* reader = static_cast<Reader*>(opaque);
  for (;;) {
    // pread leaves the descriptor's offset where it is, so the writer goes on at its own place
    // after a read.
    const ssize_t n = ::pread(reader->fd, bytes, static_cast<size_t>(size), static_cast<off_t>(reader->position));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return AVERROR(errno);
    if (n == 0) return AVERROR_EOF;
    reader->position += n;
    return static_cast<int>(n);
  }
}

int64_t SeekReader(void* opaque, int64_t offset, int whence) {
  auto* reader = static_cast<Reader*>(opaque);
  return SeekIn(reader->fd, offset, whence, &reader->position);
}

// The context does not own `opaque`. The buffer must come from av_malloc, since libavformat may
// free it and put another in its place.
AVIOContext* NewContext(bool write, void* opaque) {
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
  if (buffer == nullptr) return nullptr;
  AVIOContext* io = write ? avio_alloc_context(buffer, kBufferBytes, 1, opaque, nullptr, Write, SeekWriter)
                          : avio_alloc_context(buffer, kBufferBytes, 0, opaque, Read, nullptr, SeekReader);
  if (io == nullptr) av_free(buffer);
  return io;
}

void FreeContext(AVIOContext*& io) {
  if (io == nullptr) return;
  // Frees the buffer the context has now, which may not be the one it was given; avio_context_free
  // leaves it to the caller. The reference parameter also nulls the caller's pointer.
  av_freep(&io->buffer);
  avio_context_free(&io);
}

// The container opens nothing but the file itself, for reading.
int OpenReader(AVFormatContext* container, AVIOContext** io, const char* /*url*/, int flags,
               AVDictionary** /*options*/) {
  if ((flags & AVIO_FLAG_WRITE) != 0) return AVERROR(EPERM);
  auto* sink = static_cast<RecordFile::Sink*>(container->opaque);
  // Belongs to the new context through its opaque pointer until CloseReader deletes it. Each
  // reader starts at byte 0.
  auto* reader = new Reader{sink->fd, 0};
  *io = NewContext(false, reader);
  if (*io == nullptr) {
    delete reader;
    return AVERROR(ENOMEM);
  }
  return 0;
}

int CloseReader(AVFormatContext* /*container*/, AVIOContext* io) {
  // The reader is reached through the context, so it goes before the context does.
  delete static_cast<Reader*>(io->opaque);
  FreeContext(io);
  return 0;
}

}  // namespace

// Sink is incomplete in the header, so the constructor and destructor are defined here, where
// unique_ptr can see the whole type.
RecordFile::RecordFile() : sink_(std::make_unique<Sink>()) {}

RecordFile::~RecordFile() { Discard(); }

bool RecordFile::Create(const std::string& path, std::string& error) {
  path_ = path;
  if (!MayReplace(path, error)) return false;
  sink_->fd = CreateTemporary(path, temporary_);
  if (sink_->fd < 0) {
    error = ShownPath(path) + ": " + std::strerror(errno);
    // With no name kept, Discard will not unlink a file that was never created.
    temporary_.clear();
    return false;
  }
  return true;
}

// The container must stay alive until the writer is freed, because FreeWriter clears its pb.
bool RecordFile::Attach(AVFormatContext* container, std::string& error) {
  writer_ = NewContext(true, sink_.get());
  if (writer_ == nullptr) {
    error = "out of memory";
    return false;
  }
  container_ = container;
  container->pb = writer_;
  // Tells libavformat that pb is the caller's, so it does not close it; FreeWriter does.
  container->flags |= AVFMT_FLAG_CUSTOM_IO;
  // OpenReader casts this back to a Sink to find the descriptor.
  container->opaque = sink_.get();
  container->io_open = OpenReader;
  container->io_close2 = CloseReader;
  return true;
}

void RecordFile::FreeWriter() {
  if (writer_ == nullptr) return;
  if (container_ != nullptr && container_->pb == writer_) container_->pb = nullptr;
  FreeContext(writer_);
}

bool RecordFile::Close(std::string& error) {
  // Up to 64 KiB may still sit in the context's buffer. It has to reach Write, and the context's
  // error has to be read, before FreeWriter drops both.
  if (writer_ != nullptr) avio_flush(writer_);
  const int written = writer_ != nullptr ? writer_->error : 0;
  FreeWriter();
  if (sink_->fd >= 0) {
    // The whole file on the disk before its name says it is there.
    if (sink_->error == 0 && ::fsync(sink_->fd) != 0 && errno != EINVAL) sink_->error = errno;
    // close() can be the first to report a delayed write error, so its result counts too.
    if (::close(sink_->fd) != 0 && sink_->error == 0) sink_->error = errno;
    sink_->fd = -1;
  }
  // The context can carry an error that Write never saw; it still fails the file.
  if (sink_->error == 0 && written < 0) sink_->error = EIO;
  if (sink_->error == 0) return true;
  error = WriteError();
  return false;
}

bool RecordFile::PutInPlace(std::string& error) {
  if (temporary_.empty()) return false;
  // A link or another name planted there during the run stays as it is.
  if (!MayReplace(path_, error)) {
    Discard();
    return false;
  }
  // Within one folder rename swaps the name in a single step, so a reader finds the old file or
  // the whole new one. Close has to come first, as it puts the data on the disk.
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error = ShownPath(path_) + ": " + std::strerror(errno);
    Discard();
    return false;
  }
  // The temporary's name is gone now; clearing it keeps the destructor's Discard from unlinking
  // anything.
  temporary_.clear();
  return true;
}

// May run repeatedly, and after Close or PutInPlace: each step resets what it released.
void RecordFile::Discard() {
  FreeWriter();
  if (sink_->fd >= 0) {
    ::close(sink_->fd);
    sink_->fd = -1;
  }
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool RecordFile::Append(const void* bytes, size_t size) {
  if (sink_->fd < 0) return false;
  const auto* data = static_cast<const uint8_t*>(bytes);
  // Write() takes an int's worth at a time.
  while (size > 0) {
    // 2.5 GiB goes out as parts of 1, 1 and 0.5 GiB.
    const int part = static_cast<int>(std::min<size_t>(size, 1 << 30));
    if (Write(sink_.get(), const_cast<uint8_t*>(data), part) < 0) return false;
    data += part;
    size -= static_cast<size_t>(part);
  }
  return true;
}

bool RecordFile::WriteAt(uint64_t offset, const void* bytes, size_t size) {
  if (sink_->fd < 0 || sink_->error != 0) return false;
  const auto* data = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    // pwrite does not move the descriptor's offset, so an Append after this still writes at the
    // end.
    const ssize_t n = ::pwrite(sink_->fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      sink_->error = n < 0 ? errno : EIO;
      return false;
    }
    data += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string RecordFile::WriteError() const { return sink_->error != 0 ? std::strerror(sink_->error) : ""; }
