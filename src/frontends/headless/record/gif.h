// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The .gif recording, written by our own code: FFmpeg's GIF encoder gives a
// frame its own palette whenever its colours differ from the first frame's,
// and then writes the whole frame. Here each frame is only the rectangle that
// changed since the picture a player shows, unchanged pixels in it
// transparent, and its colours come from one palette for the whole file while
// they fit in it (the screens have few colours; the palette grows as they
// come and is written into the header at the end); a frame whose colours do
// not fit carries its own, as small as they allow.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontends/headless/record/file.h"

class RecordGif {
 public:
  RecordGif(RecordFile& file, int width, int height);

  // The header, the room for the palette and the loop-forever extension.
  bool Start();
  // The picture (width x height, 0x00RRGGBB) shown from retrace `frame` on.
  bool Add(const uint32_t* pixels, int64_t frame);
  // The last picture lasts until retrace `end`; then the palette and the end.
  bool Finish(int64_t end);
  // Frames written, and how many of them carry their own palette (for tests and the bench).
  int FramesWritten() const { return frames_written_; }

 private:
  struct Rect {
    int left, top, width, height;
  };
  bool Flush(int delay_cs);
  bool ChangedRect(Rect& rect) const;
  // Palette indices for the rectangle's changed pixels (the rest `transparent`),
  // the palette they index (empty: the global one) and its transparent index;
  // `brief`: the picture is shown for a moment only.
  // Where an unchanged pixel's own colour is in the palette, `alternatives` has it.
  void Index(const Rect& rect, bool brief, std::vector<uint8_t>& indices, std::vector<uint8_t>& alternatives,
             std::vector<uint32_t>& local, int& transparent);
  bool WriteFrame(const Rect& rect, int delay_cs);

  RecordFile& file_;
  int width_, height_;
  std::vector<uint32_t> written_;  // the last picture written (a player shows it, or its nearest colours)
  std::vector<uint32_t> pending_;  // the latest picture, not written yet
  bool has_pending_ = false;
  bool first_ = true;
  int64_t pending_cs_ = 0;  // when the pending picture starts, in 1/100 s
  std::vector<uint32_t> global_;  // the file's palette so far (at most 255: index 255 is transparent)
  std::unordered_map<uint32_t, uint8_t> global_index_;
  uint64_t written_bytes_ = 0;
  uint64_t last_delay_at_ = 0;  // where the last frame's delay stands in the file
  int last_delay_cs_ = 0;
  int frames_written_ = 0;
  std::vector<uint8_t> out_;  // one frame's bytes
  std::vector<size_t> approximate_;  // pixels of a brief picture written as their nearest colour
};
