#include "frontends/headless/record_picture.h"

#include <cstring>

#include "render/render.h"

namespace {

constexpr int kTextWidth = pc::kTextColumns * kCellWidth;  // 720
constexpr int kTextHeight = pc::kTextRows * kCellHeight;   // 400

bool SameCursor(const pc::CursorState& a, const pc::CursorState& b) {
  return a.column == b.column && a.row == b.row && a.start_line == b.start_line && a.end_line == b.end_line;
}

}  // namespace

RecordPicture::RecordPicture(int width, int height)
    : width_(width),
      height_(height),
      canvas_(static_cast<size_t>(width) * static_cast<size_t>(height), 0),
      text_map_(MakeScaleMap(kTextWidth, kTextHeight, width, height)),
      graphics_map_(MakeScaleMap(pc::kFrameWidth, pc::kFrameHeight, width, height)) {}

bool RecordPicture::Changed(const pc::Screen& screen, bool cursor_drawn) const {
  if (!drawn_ || mode_ != screen.mode || dac_ != *screen.dac) return true;
  if (screen.mode == pc::VideoMode::kGraphics) {
    return std::memcmp(frame_.data(), screen.pixels, pc::kFrameBytes) != 0;
  }
  return blink_ != screen.blink || cursor_drawn != cursor_drawn_ ||
         (cursor_drawn && !SameCursor(cursor_, screen.cursor)) ||
         std::memcmp(text_.data(), screen.text, pc::kTextPageBytes) != 0;
}

void RecordPicture::Remember(const pc::Screen& screen, bool cursor_drawn) {
  drawn_ = true;
  mode_ = screen.mode;
  dac_ = *screen.dac;
  blink_ = screen.blink;
  cursor_ = screen.cursor;
  cursor_drawn_ = cursor_drawn;
  std::memcpy(text_.data(), screen.text, pc::kTextPageBytes);
  std::memcpy(frame_.data(), screen.pixels, pc::kFrameBytes);
}

bool RecordPicture::Update(const pc::Screen& screen, uint64_t frame) {
  const bool cursor_drawn = screen.cursor.Visible() && CursorPhaseOn(frame);
  if (!Changed(screen, cursor_drawn)) return false;
  Remember(screen, cursor_drawn);
  const bool text = screen.mode == pc::VideoMode::kText;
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
