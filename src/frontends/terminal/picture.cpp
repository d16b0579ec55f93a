// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/picture.h"

#include <algorithm>
#include <cstring>

#include "frontends/terminal/cells.h"
#include "frontends/terminal/colours.h"
#include "frontends/terminal/kitty.h"
#include "frontends/terminal/sixel.h"

namespace {

// A terminal that did not tell its cell size: a VT340's.
constexpr int kDefaultCellWidth = 10;
constexpr int kDefaultCellHeight = 20;

// Half-open on both axes: the end column and end row are the first ones not covered. A default
// rectangle is empty, and that is how Changed reports that nothing needs sending.
struct CellRect {
  int first_column = 0, end_column = 0, first_row = 0, end_row = 0;
  bool Empty() const { return first_column >= end_column || first_row >= end_row; }
};

// The frame-buffer pixel under terminal pixel (px, py), or -1 outside the picture.
int SourceAt(const PictureLayout& l, int px, int py) {
  // The bounds test has to come first, as it keeps the scaled result inside the frame buffer. With
  // a picture 640 wide, its last pixel, 639, gives 639 * 320 / 640 = 319, the last column.
  if (px < l.x || py < l.y || px >= l.x + l.width || py >= l.y + l.height) return -1;
  const int sx = (px - l.x) * pc::kFrameWidth / l.width;
  const int sy = (py - l.y) * pc::kFrameHeight / l.height;
  return sy * pc::kFrameWidth + sx;
}

// The cells covering what changed since the picture last went out; all of it
// the first time.
CellRect Changed(const PictureOutput& output, const pc::Screen& screen, const PictureLayout& layout) {
  const CellRect all{layout.first_column, layout.end_column, layout.first_row, layout.end_row};
  // A new layout moves or rescales the whole picture, so the old pixels say nothing about what is
  // on the terminal. The size test also guards the row pointers into output.pixels below.
  if (!output.shown || !(output.layout == layout) || output.pixels.size() != pc::kFrameBytes) return all;
  bool entry_changed[256];
  for (int e = 0; e < 256; ++e) {
    entry_changed[e] = std::memcmp(&output.dac[static_cast<size_t>(e * 3)], &(*screen.dac)[static_cast<size_t>(e * 3)], 3) != 0;
  }
  int x0 = pc::kFrameWidth, x1 = -1, y0 = pc::kFrameHeight, y1 = -1;
  for (int y = 0; y < pc::kFrameHeight; ++y) {
    const uint8_t* now = screen.pixels + y * pc::kFrameWidth;
    const uint8_t* was = output.pixels.data() + y * pc::kFrameWidth;
    for (int x = 0; x < pc::kFrameWidth; ++x) {
      // A pixel is unchanged only if it has the same index and that index still has the same
      // colour. Testing the entry for `now` is enough, since `was` is equal whenever that test is
      // reached.
      if (now[x] == was[x] && !entry_changed[now[x]]) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  // x1 is still -1, so no pixel differed, and the empty rectangle makes EncodePicture send
  // nothing.
  if (x1 < 0) return CellRect{};
  // Frame-buffer columns x0..x1 cover terminal pixels from x0 * W / 320 up to (x1 + 1) * W / 320, rounded up.
  const int px0 = layout.x + x0 * layout.width / pc::kFrameWidth;
  // The end is rounded up so that a partly covered pixel is included. With a width of 800 and x1 =
  // 0, (800 + 319) / 320 = 3: pixels 0 to 2 show column 0.
  const int px1 = layout.x + ((x1 + 1) * layout.width + pc::kFrameWidth - 1) / pc::kFrameWidth;
  const int py0 = layout.y + y0 * layout.height / pc::kFrameHeight;
  const int py1 = layout.y + ((y1 + 1) * layout.height + pc::kFrameHeight - 1) / pc::kFrameHeight;
  CellRect r;
  // Starts round down and ends round up to whole cells, then are held to the picture's own cells.
  // With cells 10 wide, pixels 25 up to 31 become columns 2 up to 4.
  r.first_column = std::max(all.first_column, px0 / layout.cell_width);
  r.end_column = std::min(all.end_column, (px1 + layout.cell_width - 1) / layout.cell_width);
  r.first_row = std::max(all.first_row, py0 / layout.cell_height);
  r.end_row = std::min(all.end_row, (py1 + layout.cell_height - 1) / layout.cell_height);
  return r;
}

// Cells count from 0 here and from 1 in the escape sequence, which takes the row before the
// column.
void MoveTo(const PictureOutput& output, int column, int row, std::string& out) {
  out += "\x1b[" + std::to_string(output.origin_row + row + 1) + ";" + std::to_string(output.origin_column + column + 1) + "H";
}

// Takes its geometry from output.layout, so the caller must store the new layout first.
// `pixels_same` compares the whole frame with the last one sent and is what permits reuse of the
// cached body.
void EncodeSixelRect(PictureOutput& output, const pc::Screen& screen, const TermLook& look, const CellRect& r,
                     bool pixels_same, std::string& out) {
  const PictureLayout& l = output.layout;
  IndexedImage image;
  image.width = (r.end_column - r.first_column) * l.cell_width;
  image.height = (r.end_row - r.first_row) * l.cell_height;
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  // The frame-buffer column and row under each of the image's (-1: outside the picture).
  std::vector<int> source_x(static_cast<size_t>(image.width)), source_y(static_cast<size_t>(image.height));
  for (int i = 0; i < image.width; ++i) {
    // Rows and columns scale independently, so one lookup for each column and each row is enough.
    // l.y is a row inside the picture, so -1 here can only mean that the column lies outside.
    const int at = SourceAt(l, r.first_column * l.cell_width + i, l.y);
    source_x[static_cast<size_t>(i)] = at < 0 ? -1 : at % pc::kFrameWidth;
  }
  for (int j = 0; j < image.height; ++j) {
    const int at = SourceAt(l, l.x, r.first_row * l.cell_height + j);
    source_y[static_cast<size_t>(j)] = at < 0 ? -1 : at / pc::kFrameWidth;
  }
  const auto source = [&](int i, int j) {
    const int sx = source_x[static_cast<size_t>(i)], sy = source_y[static_cast<size_t>(j)];
    return sx < 0 || sy < 0 ? -1 : sy * pc::kFrameWidth + sx;
  };
  // Counts cover only this rectangle, in terminal pixels after scaling, so a colour weighs as much
  // as the area it fills on the screen.
  uint32_t uses[256] = {};
  for (int j = 0; j < image.height; ++j) {
    for (int i = 0; i < image.width; ++i) {
      const int at = source(i, j);
      if (at >= 0) ++uses[screen.pixels[at]];
    }
  }
  // The DAC entries in use, each in a register of its own when there are
  // registers enough; otherwise the nearest of as many colours as there are.
  std::vector<uint8_t> map(256, 0);
  std::vector<uint32_t> registers;
  std::vector<std::pair<uint32_t, uint32_t>> weighted;
  for (int e = 0; e < 256; ++e) {
    if (uses[e] == 0) continue;
    // Registers are numbered in order of DAC entry: if only entries 0, 7 and 200 are in use, they
    // get 0, 1 and 2.
    map[static_cast<size_t>(e)] = static_cast<uint8_t>(registers.size() < 256 ? registers.size() : 255);
    registers.push_back(DacColour(*screen.dac, e));
    weighted.emplace_back(DacColour(*screen.dac, e), uses[e]);
  }
  const size_t available = static_cast<size_t>(std::clamp(look.colour_registers, 2, 256));
  const bool exact = registers.size() <= available;
  if (!exact) {
    registers = ReduceColours(weighted, available);
    for (int e = 0; e < 256; ++e) {
      // The reduced list has its own order, so the numbers given above no longer apply and each
      // used entry is mapped again.
      if (uses[e] != 0) map[static_cast<size_t>(e)] = static_cast<uint8_t>(NearestOf(registers, DacColour(*screen.dac, e)));
    }
  }
  MoveTo(output, r.first_column, r.first_row, out);
  out += SixelStart(image.width, image.height, registers);
  const bool same_rect = output.cached_rows[0] == r.first_row && output.cached_rows[1] == r.end_row &&
                         output.cached_columns[0] == r.first_column && output.cached_columns[1] == r.end_column;
  // The cached body holds register numbers, not colours, so it fits only the same rectangle and
  // the same map. The new colours have already gone out through SixelStart.
  if (pixels_same && exact && same_rect && output.cached_map == map && !output.cached_body.empty()) {
    out += output.cached_body;  // a fade: the same pixels, new colours
    return;
  }
  for (int j = 0; j < image.height; ++j) {
    int16_t* row = &image.pixels[static_cast<size_t>(j) * static_cast<size_t>(image.width)];
    for (int i = 0; i < image.width; ++i) {
      const int at = source(i, j);
      // Pixels of edge cells that lie outside the picture are marked -1, which is why the image
      // holds int16_t and not bytes.
      row[i] = static_cast<int16_t>(at < 0 ? -1 : map[screen.pixels[at]]);
    }
  }
  output.cached_body = SixelBody(image, static_cast<int>(registers.size()));
  output.cached_rows[0] = r.first_row;
  output.cached_rows[1] = r.end_row;
  output.cached_columns[0] = r.first_column;
  output.cached_columns[1] = r.end_column;
  // A reduced map depends on the colours themselves, so it is stored as empty. It can then never
  // equal a 256-entry map, and the body is not reused.
  output.cached_map = exact ? map : std::vector<uint8_t>{};
  out += output.cached_body;
}

// Kitty: one image a cell row, the picture's whole width, replaced as it changes.
void EncodeKittyRows(const PictureOutput& output, const pc::Screen& screen, const CellRect& r, std::string& out) {
  const PictureLayout& l = output.layout;
  // The columns of `r` are ignored: each image spans the full picture width, so a change in one
  // cell resends its whole row.
  const int columns = l.end_column - l.first_column;
  const int width = columns * l.cell_width;
  uint32_t colours[256];
  for (int e = 0; e < 256; ++e) colours[e] = DacColour(*screen.dac, e);
  std::vector<uint8_t> rgb(static_cast<size_t>(width * l.cell_height * 3));
  for (int row = r.first_row; row < r.end_row; ++row) {
    for (int j = 0; j < l.cell_height; ++j) {
      for (int i = 0; i < width; ++i) {
        const int at = SourceAt(l, l.first_column * l.cell_width + i, row * l.cell_height + j);
        const uint32_t c = at < 0 ? 0 : colours[screen.pixels[at]];
        uint8_t* p = &rgb[static_cast<size_t>((j * width + i) * 3)];
        p[0] = static_cast<uint8_t>(c >> 16);
        p[1] = static_cast<uint8_t>(c >> 8);
        p[2] = static_cast<uint8_t>(c);
      }
    }
    MoveTo(output, l.first_column, row, out);
    // The image number comes from the cell row, so sending a row again uses the same number as
    // before. Adding 1 keeps row 0 from using number 0.
    EncodeKittyImage(static_cast<uint32_t>(row + 1), width, l.cell_height, rgb, columns, 1, out);
  }
}

}  // namespace

PictureLayout FitPicture(int columns, int rows, const TermLook& look) {
  PictureLayout l;
  const bool known = PlausibleCell(look.cell_width_px, look.cell_height_px);
  l.cell_width = known ? look.cell_width_px : kDefaultCellWidth;
  l.cell_height = known ? look.cell_height_px : kDefaultCellHeight;
  // At least one cell each way keeps the areas below above zero.
  columns = std::clamp(columns, 1, kMaxDrawnColumns);
  rows = std::clamp(rows, 1, kMaxDrawnRows);
  // A sixel image that reaches the last row scrolls xterm's screen (whatever
  // DECSET 8452 says): it keeps off that row, and is centred in the whole
  // screen as far as that lets it.
  const int usable_rows = std::max(1, look.pictures == PictureMode::kSixel ? rows - 1 : rows);
  // At most 640 x 64 by 400 x 128 pixels: an int holds them, and 4 / 3 of them.
  const int area_width = columns * l.cell_width, area_height = usable_rows * l.cell_height;
  // For sixel at 80 x 25 cells of 10 x 20, the area is 800 x 480, so the width is min(800, 640) =
  // 640 and the height 480. The floor of 4 keeps the height at 3 or more, so SourceAt never
  // divides by zero.
  l.width = std::max(4, std::min({area_width, area_height * 4 / 3, kMaxPictureSidePx}));
  l.height = l.width * 3 / 4;
  l.x = std::max(0, (area_width - l.width) / 2);
  // Centred in all rows, then pulled up if it would pass the usable area: in that example min(10,
  // 0) = 0.
  l.y = std::max(0, std::min((rows * l.cell_height - l.height) / 2, area_height - l.height));
  l.first_column = l.x / l.cell_width;
  l.end_column = (l.x + l.width + l.cell_width - 1) / l.cell_width;
  l.first_row = l.y / l.cell_height;
  l.end_row = (l.y + l.height + l.cell_height - 1) / l.cell_height;
  return l;
}

void EncodePicture(PictureOutput& output, const pc::Screen& screen, const TermLook& look, int columns, int rows,
                   std::string& out) {
  const PictureLayout layout = FitPicture(columns, rows, look);
  const CellRect changed = Changed(output, screen, layout);
  if (changed.Empty()) return;
  // Must be worked out before output.layout is overwritten, as it compares with what was last
  // sent.
  const bool pixels_same = output.shown && output.layout == layout && output.pixels.size() == pc::kFrameBytes &&
                           std::memcmp(output.pixels.data(), screen.pixels, pc::kFrameBytes) == 0;
  output.layout = layout;
  if (look.pictures == PictureMode::kKitty) {
    EncodeKittyRows(output, screen, changed, out);
  } else {
    EncodeSixelRect(output, screen, look, changed, pixels_same, out);
  }
  output.shown = true;
  // The whole frame is recorded even when only a part was sent, since the rest already matched.
  output.pixels.assign(screen.pixels, screen.pixels + pc::kFrameBytes);
  output.dac = *screen.dac;
}

void DropPicture(PictureOutput& output, const TermLook& look, std::string& out) {
  if (output.shown) {
    // Kitty images are removed by a command of their own. Sixel pixels go by erasing the whole
    // screen, text included, with attributes reset first so that the erase does not use a leftover
    // background colour.
    out += look.pictures == PictureMode::kKitty ? kKittyDeleteAll : "\x1b[0m\x1b[2J";
  }
  // The origin and the sixel cache are reset too, and with `shown` false the next EncodePicture
  // sends the whole picture.
  output = PictureOutput{};
}
