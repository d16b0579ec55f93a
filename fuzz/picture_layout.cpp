// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The picture and mosaic layouts for any size a terminal may claim (cells,
// pixels a cell, the mode), and, where the picture is small enough to make
// quickly, the frame drawn there: everything inside the largest drawn area
// and the largest picture, every cursor move inside the terminal.
#include <array>
#include <string>
#include <vector>

#include "frontends/terminal/mosaic.h"
#include "frontends/terminal/output.h"
#include "frontends/terminal/picture.h"
#include "fuzz_input.h"

namespace {

constexpr PictureMode kModes[] = {PictureMode::kOff,       PictureMode::kAscii,    PictureMode::kHalves,
                                  PictureMode::kQuadrants, PictureMode::kSextants, PictureMode::kSixel,
                                  PictureMode::kKitty};
constexpr ColourDepth kDepths[] = {ColourDepth::kNone, ColourDepth::k16, ColourDepth::kConsole16, ColourDepth::k256,
                                   ColourDepth::kTrue};

// Every CSI row ; column H in `out` lies within rows x columns.
void CheckMoves(const std::string& out, long rows, long columns) {
  for (size_t i = out.find("\x1b["); i != std::string::npos; i = out.find("\x1b[", i + 2)) {
    const size_t end = out.find_first_not_of("0123456789;", i + 2);
    if (end == std::string::npos || out[end] != 'H') continue;
    const std::string numbers = out.substr(i + 2, end - i - 2);
    const size_t semicolon = numbers.find(';');
    if (semicolon == std::string::npos || semicolon == 0 || numbers.size() > 12) continue;
    const long row = std::stol(numbers.substr(0, semicolon)), column = std::stol(numbers.substr(semicolon + 1));
    FUZZ_CHECK(row >= 1 && row <= rows && column >= 1 && column <= columns);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  const int columns = in.Take<int32_t>(), rows = in.Take<int32_t>();
  TermLook look;
  look.cell_width_px = in.Take<int32_t>();
  look.cell_height_px = in.Take<int32_t>();
  look.pictures = kModes[in.Take<uint8_t>() % 7];
  look.colours = kDepths[in.Take<uint8_t>() % 5];
  look.colour_registers = in.Take<int16_t>();

  const PictureLayout l = FitPicture(columns, rows, look);
  FUZZ_CHECK(PlausibleCell(l.cell_width, l.cell_height));
  FUZZ_CHECK(l.width >= 4 && l.width <= kMaxPictureSidePx && l.height == l.width * 3 / 4);
  FUZZ_CHECK(l.x >= 0 && l.y >= 0 && l.first_column >= 0 && l.first_row >= 0);
  FUZZ_CHECK(l.first_column < l.end_column && l.first_row < l.end_row);
  FUZZ_CHECK(l.end_column <= kMaxDrawnColumns + 1 && l.end_row <= kMaxDrawnRows + 1);
  const MosaicBox box = FitMosaic(columns, rows, look);
  FUZZ_CHECK(box.columns >= 1 && box.pixel_rows >= 1 && box.left >= 0 && box.top >= 0);
  const DrawnArea area = AreaFor(columns, rows);
  FUZZ_CHECK(area.columns >= 0 && area.columns <= kMaxDrawnColumns && area.rows >= 0 && area.rows <= kMaxDrawnRows);
  FUZZ_CHECK(area.left >= 0 && area.top >= 0);

  // The frame itself, on a terminal the front-end would draw on, when it is quick to make.
  if (columns < 80 || rows < 25 || columns > 200 || rows > 80) return 0;
  const PictureLayout drawn = FitPicture(area.columns, area.rows, look);
  if (static_cast<long>(drawn.width) * drawn.height > 320L * 240L) return 0;
  std::vector<uint8_t> pixels(pc::kFrameBytes), text(pc::kTextPageBytes);
  std::array<uint8_t, 768> dac{};
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = in.size > 0 ? in.data[i % in.size] : 0;
  for (size_t i = 0; i < text.size(); ++i) text[i] = in.size > 0 ? in.data[(i * 7) % in.size] : 0;
  for (size_t i = 0; i < dac.size(); ++i)
    dac[i] = static_cast<uint8_t>((in.size > 0 ? in.data[(i * 3) % in.size] : 0) & 63);
  for (const pc::VideoMode mode : {pc::VideoMode::kGraphics, pc::VideoMode::kText}) {
    const pc::Screen screen{mode, text.data(), pixels.data(), &dac, pc::CursorState{}, false};
    TermOutput terminal;
    terminal.origin_column = area.left;
    terminal.origin_row = area.top;
    std::string out;
    EncodeFrame(terminal, ComposeFrame(screen, area.columns, area.rows, look), out, look);
    if (mode == pc::VideoMode::kGraphics &&
        (look.pictures == PictureMode::kSixel || look.pictures == PictureMode::kKitty)) {
      PictureOutput picture;
      picture.origin_column = area.left;
      picture.origin_row = area.top;
      EncodePicture(picture, screen, look, area.columns, area.rows, out);
    }
    CheckMoves(out, rows, columns);
  }
  return 0;
}
