// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// How faithful the terminal's cell mosaics are, against chafa's on the same
// grid, and how well the colours of 256 and 16 keep their hue along a fade.
//
// Mosaics: the intro's picture standing and its first word (the rows around
// it), in the box a terminal of 80 x 25 cells of 10 x 20 pixels, and of
// 120 x 40 cells of 8 x 16, gives the mosaic, in sextants,
// quadrants and halves. Ours is the front-end's own frame; chafa (Debian's
// chafa, when installed) gets the picture at the box's size in pixels and the
// box's cells, with the same block characters. One cell renderer draws both
// (block elements and sextants as the exact rectangles terminals draw), and
// each is compared with the picture: the mean absolute error, 0..255 a
// channel, after box-averaging both to 160 x 120, in sRGB (as a screenshot is
// averaged) and in linear light (as the eye averages). Lower is better.
//
// Fades: every attribute colour of the VGA's sixteen faded from full to black
// in the DAC's 64 steps, as the title's fade-in runs it backwards, brought to
// the nearest of 256 and of 16: the hue error in degrees (OKLab) where the
// colour can be seen as one, and how many steps turned grey.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontends/terminal/colours.h"
#include "frontends/terminal/mosaic.h"
#include "frontends/terminal/output.h"
#include "music/music.h"
#include "presentation/intro.h"
#include "render/png.h"
#include "render/render.h"
#include "text/utf8.h"
#include "services/console.h"

namespace {

constexpr int kBlocksAcross = 160, kBlocksDown = 120;

struct Frame {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(pc::kFrameBytes, 0);
  std::array<uint8_t, 768> dac{};
  pc::Screen Screen() const { return {pc::VideoMode::kGraphics, nullptr, pixels.data(), &dac, pc::CursorState{}, false}; }
};

// The intro on a virtual clock, keeping the screen at its first word's pause
// and while the picture stands.
class FrameCatcher final : public pc::Host {
 public:
  Frame word, picture;
  bool have_word = false, have_picture = false;
  uint64_t NowUs() override { return now_us_; }
  void WaitUntil(uint64_t us) override {
    while (now_us_ < us) {
      const uint64_t tick = pc::TickTimeUs(ticks_ + 1);
      now_us_ = std::min(us, tick);
      if (now_us_ >= tick) {
        ++ticks_;
        pc::RunTimerTick();
      }
    }
  }
  void WaitForKey(uint64_t next_tick_us) override { WaitUntil(next_tick_us); }
  void Poll() override {}
  void Trace(uint64_t, const std::string& event) override {
    const pc::Screen s = pc::CurrentScreen();
    if (s.mode != pc::VideoMode::kGraphics) return;
    Frame* into = event == "pause 500" && !have_word ? &word : event == "pause 3000" ? &picture : nullptr;
    if (into == nullptr) return;
    std::memcpy(into->pixels.data(), s.pixels, pc::kFrameBytes);
    into->dac = *s.dac;
    (into == &word ? have_word : have_picture) = true;
  }

 private:
  uint64_t now_us_ = 0, ticks_ = 0;
};

// 0..1 in linear light and back.
double Linear(double srgb) {
  const double c = srgb / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Srgb(double linear) {
  const double c = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return std::clamp(c * 255.0, 0.0, 255.0);
}

struct Picture {
  int width = 0, height = 0;
  std::vector<double> rgb;  // 0..255, width x height x 3
  double* At(int x, int y) { return &rgb[static_cast<size_t>((y * width + x) * 3)]; }
  const double* At(int x, int y) const { return &rgb[static_cast<size_t>((y * width + x) * 3)]; }
};

// The frame buffer through the DAC at width x height, each pixel the
// area-weighted mean of the frame-buffer pixels under it.
Picture Resampled(const Frame& frame, int width, int height) {
  Picture out{width, height, std::vector<double>(static_cast<size_t>(width * height * 3), 0.0)};
  for (int y = 0; y < height; ++y) {
    const double y0 = y * 200.0 / height, y1 = (y + 1) * 200.0 / height;
    for (int x = 0; x < width; ++x) {
      const double x0 = x * 320.0 / width, x1 = (x + 1) * 320.0 / width;
      double sum[3] = {0, 0, 0}, area = 0;
      for (int sy = static_cast<int>(y0); sy < std::min(200, static_cast<int>(std::ceil(y1))); ++sy) {
        const double h = std::min(y1, sy + 1.0) - std::max(y0, static_cast<double>(sy));
        for (int sx = static_cast<int>(x0); sx < std::min(320, static_cast<int>(std::ceil(x1))); ++sx) {
          const double w = (std::min(x1, sx + 1.0) - std::max(x0, static_cast<double>(sx))) * h;
          const uint8_t e = frame.pixels[static_cast<size_t>(sy * 320 + sx)];
          for (int k = 0; k < 3; ++k) sum[k] += w * DacToByte(frame.dac[static_cast<size_t>(e * 3 + k)]);
          area += w;
        }
      }
      for (int k = 0; k < 3; ++k) out.At(x, y)[k] = sum[k] / area;
    }
  }
  return out;
}

// A cell's glyph as the terminal draws it: whether pixel (x, y) of a w x h
// cell is foreground; false with `known` cleared for a glyph it cannot draw.
bool Covers(char32_t glyph, int x, int y, int w, int h, bool& known) {
  const int column = x * 2 / w;  // halves across
  if (glyph == U' ' || glyph == 0xA0) return false;
  if (glyph == 0x2588) return true;
  if (glyph == 0x2580) return y * 2 < h;
  if (glyph == 0x2584) return y * 2 >= h;
  if (glyph == 0x258C) return column == 0;
  if (glyph == 0x2590) return column == 1;
  if (glyph >= 0x2596 && glyph <= 0x259F) {
    // The quadrants: upper left, upper right, lower left, lower right.
    static constexpr uint8_t kQuadrants[10] = {4, 8, 1, 13, 9, 7, 11, 2, 6, 14};
    const int bit = (y * 2 >= h ? 2 : 0) + column;
    return (kQuadrants[glyph - 0x2596] >> bit & 1) != 0;
  }
  if (glyph >= 0x1FB00 && glyph <= 0x1FB3B) {
    // The sextants skip the two patterns that are halves (21 and 42).
    unsigned mask = static_cast<unsigned>(glyph - 0x1FB00) + 1;
    if (mask >= 21) ++mask;
    if (mask >= 42) ++mask;
    const int bit = (y * 3 / h) * 2 + column;
    return (mask >> bit & 1) != 0;
  }
  known = false;
  return false;
}

struct Cell {
  char32_t glyph = U' ';
  uint32_t fg = 0, bg = 0;
};

// The cells drawn at cell_width x cell_height pixels; false when a glyph could not be.
bool Draw(const std::vector<Cell>& cells, int columns, int rows, int cell_width, int cell_height, Picture& out) {
  const int kCellWidth = cell_width, kCellHeight = cell_height;
  out = Picture{columns * kCellWidth, rows * kCellHeight,
                std::vector<double>(static_cast<size_t>(columns * kCellWidth * rows * kCellHeight * 3), 0.0)};
  bool known = true;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const Cell& cell = cells[static_cast<size_t>(r * columns + c)];
      for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
          const uint32_t colour = Covers(cell.glyph, x, y, kCellWidth, kCellHeight, known) ? cell.fg : cell.bg;
          double* p = out.At(c * kCellWidth + x, r * kCellHeight + y);
          p[0] = colour >> 16 & 0xFF;
          p[1] = colour >> 8 & 0xFF;
          p[2] = colour & 0xFF;
        }
      }
    }
  }
  return known;
}

// The mean absolute error, 0..255, of `shown` against `wanted` over their
// rows `top` to `bottom` of a picture `height` rows tall, after box-averaging
// both to 160 x 120 blocks of the picture (in linear light when `linear`).
double BlockError(const Picture& wanted, const Picture& shown, int height, double top, double bottom, bool linear) {
  double total = 0;
  const double block_height = static_cast<double>(height) / kBlocksDown;
  const int blocks_down = std::max(1, static_cast<int>(std::lround((bottom - top) / block_height)));
  for (int by = 0; by < blocks_down; ++by) {
    const double y0 = top + by * (bottom - top) / blocks_down, y1 = top + (by + 1) * (bottom - top) / blocks_down;
    for (int bx = 0; bx < kBlocksAcross; ++bx) {
      const double x0 = bx * static_cast<double>(wanted.width) / kBlocksAcross;
      const double x1 = (bx + 1) * static_cast<double>(wanted.width) / kBlocksAcross;
      double a[3] = {0, 0, 0}, b[3] = {0, 0, 0}, area = 0;
      for (int y = static_cast<int>(y0); y < std::min(height, static_cast<int>(std::ceil(y1))); ++y) {
        const double h = std::min(y1, y + 1.0) - std::max(y0, static_cast<double>(y));
        for (int x = static_cast<int>(x0); x < std::min(wanted.width, static_cast<int>(std::ceil(x1))); ++x) {
          const double w = (std::min(x1, x + 1.0) - std::max(x0, static_cast<double>(x))) * h;
          for (int k = 0; k < 3; ++k) {
            a[k] += w * (linear ? Linear(wanted.At(x, y)[k]) : wanted.At(x, y)[k]);
            b[k] += w * (linear ? Linear(shown.At(x, y)[k]) : shown.At(x, y)[k]);
          }
          area += w;
        }
      }
      for (int k = 0; k < 3; ++k) {
        const double ma = a[k] / area, mb = b[k] / area;
        total += std::abs(linear ? Srgb(ma) - Srgb(mb) : ma - mb);
      }
    }
  }
  return total / (kBlocksAcross * blocks_down * 3);
}

// chafa's rendering of `picture` (PNG in `path`) as `columns` x `rows` cells
// of the given symbols; false when chafa is not there or said nothing usable.
bool Chafa(const std::string& path, int columns, int rows, const char* symbols, std::vector<Cell>& cells) {
  const std::string command = "chafa --format symbols --colors full --symbols " + std::string(symbols) +
                              " --size " + std::to_string(columns) + "x" + std::to_string(rows) +
                              " --stretch --optimize 0 --animate off --polite on '" + path + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  std::string text;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  const int status = ::pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  cells.assign(static_cast<size_t>(columns * rows), Cell{});
  uint32_t fg = 0xFFFFFF, bg = 0;
  bool inverse = false;
  int row = 0, column = 0;
  Utf8Decoder utf8;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      size_t j = i + 2;
      while (j < text.size() && !(text[j] >= 0x40 && text[j] <= 0x7E)) ++j;
      if (j < text.size() && text[j] == 'm') {
        std::vector<int> p{0};
        for (size_t k = i + 2; k < j; ++k) {
          if (text[k] == ';') p.push_back(0); else if (text[k] >= '0' && text[k] <= '9') p.back() = p.back() * 10 + text[k] - '0';
        }
        for (size_t k = 0; k < p.size(); ++k) {
          if (p[k] == 0) fg = 0xFFFFFF, bg = 0, inverse = false;
          else if (p[k] == 7) inverse = true;
          else if (p[k] == 27) inverse = false;
          else if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
            (p[k] == 38 ? fg : bg) = static_cast<uint32_t>(p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4]);
            k += 4;
          }
        }
      }
      i = j;
    } else if (b == '\n') {
      ++row;
      column = 0;
    } else if (b >= 0x20 && FeedUtf8(utf8, b) == Utf8Step::kDone) {
      if (row < rows && column < columns) {
        cells[static_cast<size_t>(row * columns + column)] =
            Cell{utf8.code_point, inverse ? bg : fg, inverse ? fg : bg};
      }
      ++column;
    }
  }
  return row >= rows - 1;
}

struct Mode {
  const char* name;
  PictureMode mode;
  const char* chafa_symbols;  // the same block characters as ours
};
constexpr Mode kModes[] = {
    {"sextants", PictureMode::kSextants, "space+solid+vhalf+sextant"},
    {"quadrants", PictureMode::kQuadrants, "space+solid+half+quad"},
    {"halves", PictureMode::kHalves, "space+solid+hhalf"},
};

Image ToImage(const Picture& p) {
  Image image{p.width, p.height, std::vector<uint8_t>(p.rgb.size())};
  for (size_t i = 0; i < p.rgb.size(); ++i) image.rgb[i] = static_cast<uint8_t>(std::lround(p.rgb[i]));
  return image;
}

// The terminals the mosaics are measured in: cells, and a cell's pixels.
struct Grid {
  int columns, rows, cell_width, cell_height;
};
constexpr Grid kGrids[] = {{80, 25, 10, 20}, {120, 40, 8, 16}};

// The word stands in frame-buffer rows 80 to 87; its error is taken over 72 to 96.
constexpr double kWordTop = 72, kWordBottom = 96;

void BM_MosaicAgainstChafa(benchmark::State& state) {
  const Grid& grid = kGrids[state.range(0)];
  FrameCatcher host;
  pc::AttachHost(&host);
  pc::SetStartTimeOfDay(12 * 3600);
  pc::ResetMachine();
  InitConsole();
  InitMusic();
  RunIntro();
  StopMusic();
  pc::AttachHost(nullptr);
  if (!host.have_word || !host.have_picture) {
    state.SkipWithError("the intro's frames were not caught");
    return;
  }
  const bool chafa = std::system("chafa --version >/dev/null 2>&1") == 0;
  const char* dump = std::getenv("GVH_MOSAIC_DUMP");  // a folder for the pictures compared, when set
  std::printf("\nMosaic error, 0..255 a channel, box-averaged to 160x120 (sRGB | linear light); %dx%d cells of %dx%d px\n",
              grid.columns, grid.rows, grid.cell_width, grid.cell_height);
  std::printf("%-10s %-8s %17s %17s\n", "mode", "subject", "ours", chafa ? "chafa" : "chafa (not installed)");
  for (auto _ : state) {
    for (const Mode& mode : kModes) {
      TermLook look;
      look.pictures = mode.mode;
      look.cell_width_px = grid.cell_width;
      look.cell_height_px = grid.cell_height;
      const MosaicBox box = FitMosaic(grid.columns, grid.rows, look);
      const int box_rows = (box.pixel_rows + box.down - 1) / box.down;
      const int picture_height = box.pixel_rows * grid.cell_height / box.down;
      for (const auto& [subject, frame] : {std::pair<const char*, const Frame*>{"picture", &host.picture}, {"word", &host.word}}) {
        // The picture itself at the box's size in pixels, black below it to the last cell row's end.
        Picture wanted = Resampled(*frame, box.columns * grid.cell_width, picture_height);
        wanted.rgb.resize(static_cast<size_t>(wanted.width * box_rows * grid.cell_height * 3), 0.0);
        wanted.height = box_rows * grid.cell_height;
        const double top = subject == std::string("word") ? kWordTop * picture_height / 200 : 0;
        const double bottom = subject == std::string("word") ? kWordBottom * picture_height / 200 : picture_height;
        const std::string name = std::string(mode.name) + "-" + subject + "-" + std::to_string(grid.columns);
        // Ours: the front-end's frame, its box cut out.
        const TermFrame ours_frame = ComposeFrame(frame->Screen(), grid.columns, grid.rows, look);
        std::vector<Cell> ours;
        for (int r = 0; r < box_rows; ++r) {
          for (int c = 0; c < box.columns; ++c) {
            const TermCell& t = ours_frame.cells[static_cast<size_t>((box.top + r) * grid.columns + box.left + c)];
            ours.push_back({t.glyph, t.fg, t.bg});
          }
        }
        Picture shown;
        Draw(ours, box.columns, box_rows, grid.cell_width, grid.cell_height, shown);
        std::string error;
        if (dump != nullptr) {
          WritePng(std::string(dump) + "/" + name + "-wanted.png", ToImage(wanted), error);
          WritePng(std::string(dump) + "/" + name + "-ours.png", ToImage(shown), error);
        }
        const double ours_srgb = BlockError(wanted, shown, picture_height, top, bottom, false);
        const double ours_linear = BlockError(wanted, shown, picture_height, top, bottom, true);
        std::string theirs = "-";
        if (chafa) {
          const std::string path = "/tmp/gvh-mosaic-bench-" + std::to_string(::getpid()) + ".png";
          std::vector<Cell> cells;
          if (WritePng(path, ToImage(wanted), error) && Chafa(path, box.columns, box_rows, mode.chafa_symbols, cells)) {
            Picture chafa_shown;
            const bool drawn = Draw(cells, box.columns, box_rows, grid.cell_width, grid.cell_height, chafa_shown);
            if (dump != nullptr) WritePng(std::string(dump) + "/" + name + "-chafa.png", ToImage(chafa_shown), error);
            const double srgb = BlockError(wanted, chafa_shown, picture_height, top, bottom, false);
            const double linear = BlockError(wanted, chafa_shown, picture_height, top, bottom, true);
            char text[64];
            std::snprintf(text, sizeof text, "%7.3f | %7.3f%s", srgb, linear, drawn ? "" : " (?)");
            theirs = text;
            state.counters[std::string(mode.name) + "_" + subject + "_chafa"] = srgb;
          }
          std::remove(path.c_str());
        }
        std::printf("%-10s %-8s %7.3f | %7.3f %19s\n", mode.name, subject, ours_srgb, ours_linear, theirs.c_str());
        state.counters[std::string(mode.name) + "_" + subject + "_ours"] = ours_srgb;
      }
    }
  }
  std::fflush(stdout);
}
BENCHMARK(BM_MosaicAgainstChafa)->DenseRange(0, std::size(kGrids) - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HueAlongFades(benchmark::State& state) {
  for (auto _ : state) {
    std::printf("\nHue kept along the fades of the sixteen VGA colours to black (64 DAC steps each)\n");
    std::printf("%-8s %18s %18s %14s\n", "colours", "mean hue error", "worst hue error", "turned grey");
    for (const int depth : {256, 16}) {
      double sum = 0, worst = 0;
      int seen = 0, grey = 0;
      for (int vga = 1; vga < 16; ++vga) {
        const uint32_t full = AnsiColour(AnsiFromVga(vga));
        for (int step = 63; step >= 0; --step) {
          const auto part = [&](int shift) { return ((full >> shift & 0xFF) * 63 / 255 * step / 63 * 255 / 63) << shift; };
          const uint32_t rgb = static_cast<uint32_t>(part(16) | part(8) | part(0));
          const Oklab want = ToOklab(rgb);
          if (want.Chroma() < 0.06) continue;  // not seen as a colour
          const uint32_t shown = depth == 256 ? Colour256(Nearest256(rgb)) : AnsiColour(Nearest16(rgb));
          if (shown == 0) continue;  // black: the fade's end, no hue to miss
          const Oklab got = ToOklab(shown);
          ++seen;
          if (got.Chroma() < 0.03) {
            ++grey;
            continue;
          }
          const double error = std::abs(std::remainder(got.HueDegrees() - want.HueDegrees(), 360.0));
          sum += error;
          worst = std::max(worst, error);
        }
      }
      const double mean = sum / std::max(1, seen - grey);
      std::printf("%-8d %17.1f° %17.1f° %8d of %3d\n", depth, mean, worst, grey, seen);
      state.counters["hue_error_" + std::to_string(depth)] = mean;
      state.counters["grey_steps_" + std::to_string(depth)] = grey;
    }
  }
  std::fflush(stdout);
}
BENCHMARK(BM_HueAlongFades)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
