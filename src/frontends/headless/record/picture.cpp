// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/record/picture.h"

#include <utility>

#include "render/render.h"

namespace {

// Draws a screen onto a canvas of fixed size, but only when the bytes that decide its look have
// changed. Update gathers those bytes and compares them with the set last drawn; on a difference
// it renders the screen, packs the RGB triples into source_ and scales them into canvas_. The
// constructor builds one scale map for text and one for graphics, and the mode picks between them.
constexpr int kTextWidth = pc::kTextColumns * kCellWidth;  // 720
constexpr int kTextHeight = pc::kTextRows * kCellHeight;   // 400

std::vector<uint8_t> ShownBytes(const pc::Screen& screen, bool cursor_drawn) {
  const bool text = screen.mode == pc::VideoMode::kText;
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(screen.mode)};
  bytes.insert(bytes.end(), screen.dac->begin(), screen.dac->end());
  const uint8_t* memory = text ? screen.text : screen.pixels;
  bytes.insert(bytes.end(), memory, memory + (text ? pc::kTextPageBytes : pc::kFrameBytes));
  if (text) {
    bytes.push_back(screen.blink ? 1 : 0);
    bytes.push_back(cursor_drawn ? 1 : 0);
    // The cursor's place and shape count only while it is drawn, so moving a hidden cursor, or one
    // in the off phase of its blink, causes no redraw.
    if (cursor_drawn) {
      for (const int value : {screen.cursor.column, screen.cursor.row, int{screen.cursor.start_line},
                              int{screen.cursor.end_line}}) {
        bytes.push_back(static_cast<uint8_t>(value));
      }
    }
  }
  return bytes;
}

}  // namespace

RecordPicture::RecordPicture(int width, int height)
    : width_(width),
      height_(height),
      canvas_(static_cast<size_t>(width) * static_cast<size_t>(height), 0),
      text_map_(MakeScaleMap(kTextWidth, kTextHeight, width, height)),
      graphics_map_(MakeScaleMap(pc::kFrameWidth, pc::kFrameHeight, width, height)) {}

bool RecordPicture::Update(const pc::Screen& screen, uint64_t frame) {
  const bool cursor_drawn = screen.cursor.Visible() && CursorPhaseOn(frame);
  std::vector<uint8_t> shown = ShownBytes(screen, cursor_drawn);
  // shown_ starts empty and the new bytes hold at least the mode, so the first call draws.
  if (shown == shown_) return false;
  shown_ = std::move(shown);
  const bool text = screen.mode == pc::VideoMode::kText;
  // Scale 1 keeps graphics at the size graphics_map_ was built for.
  const Image image = text ? RenderText(screen.text, *screen.dac, screen.blink, screen.cursor, cursor_drawn)
                           : RenderGraphics(screen.pixels, *screen.dac, 1);
  source_.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  const uint8_t* in = image.rgb.data();
  for (uint32_t& out : source_) {
    out = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
    in += 3;
  }
  const ScaleMap& map = text ? text_map_ : graphics_map_;
  Scale(map, source_.data(), canvas_.data(), width_, map.box);
  return true;
}
