// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The recording's file, written like every other output (output_file.h): under
// a temporary name in the same folder, through our own descriptor, and renamed
// into place only when the whole file is finished. A run that fails, or is
// killed, never leaves half a file under the name, an earlier recording there
// survives it, and a link or a file with other names standing there is left
// alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

class RecordFile {
 public:
  RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();  // discards a file not put in place

  // Checks what stands at `path` and creates the temporary beside it; false
  // with a reason.
  bool Create(const std::string& path, std::string& error);
  // Makes `container` write into the temporary (and read it back, for an
  // MP4's index moved to the front). Once, after Create.
  bool Attach(AVFormatContext* container, std::string& error);
  // For a file written by our own code (a GIF): bytes at the end, or over
  // bytes written before at `offset`. False once any write failed.
  bool Append(const void* bytes, size_t size);
  bool WriteAt(uint64_t offset, const void* bytes, size_t size);
  // Flushes what the container wrote and closes the temporary; false with the
  // first error of the whole file.
  bool Close(std::string& error);
  // Renames the closed temporary to the name, if what stands there may still
  // be replaced; else removes it. False with a reason.
  bool PutInPlace(std::string& error);
  // Removes the temporary; the name is left as it was.
  void Discard();
  // The first write error, as libavutil's words; empty while all is well.
  std::string WriteError() const;

  struct Sink;

 private:
  void FreeWriter();

  std::string path_, temporary_;
  std::unique_ptr<Sink> sink_;
  AVFormatContext* container_ = nullptr;
  AVIOContext* writer_ = nullptr;
};
