#include "frontends/terminal/output.h"

#include <algorithm>

#include "render/cp437.h"
#include "render/utf8.h"
#include "render/render.h"

namespace {

// Attribute colour c is shown with this DAC entry (the VGA's palette registers in mode 3).
constexpr uint8_t kAttributeEntries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
constexpr char32_t kUpperHalf = 0x2580;
constexpr char32_t kFullBlock = 0x2588;

bool Blank(char32_t glyph) { return glyph == U' ' || glyph == 0xA0; }

// Glyphs every terminal draws one cell wide. After any other the encoder
// places the cursor again, in case the terminal took two cells for it.
bool SurelyNarrow(char32_t glyph) { return glyph < 0x2000 || (glyph >= 0x2500 && glyph <= 0x259F); }

uint32_t DacColour(const std::array<uint8_t, 768>& dac, int entry) {
  const auto at = [&](int k) { return uint32_t{DacToByte(dac[static_cast<size_t>(entry * 3 + k)])}; };
  return at(0) << 16 | at(1) << 8 | at(2);
}

// Clears what cannot be seen, so that cells that look alike are equal.
TermCell Normalised(TermCell cell) {
  if (Blank(cell.glyph)) {
    cell.fg = 0;
    cell.blink = false;
  } else if (cell.glyph == kFullBlock && !cell.blink) {
    cell.bg = 0;
  }
  return cell;
}

void ComposeText(const pc::Screen& screen, TermFrame& frame) {
  const int columns = std::min(frame.columns, pc::kTextColumns);
  const int rows = std::min(frame.rows, pc::kTextRows);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const uint8_t* cell = screen.text + (row * pc::kTextColumns + column) * 2;
      const uint8_t attribute = cell[1];
      const bool blink = screen.blink && (attribute & 0x80) != 0;
      TermCell out;
      out.glyph = Cp437ToUnicode(cell[0]);
      out.fg = DacColour(*screen.dac, kAttributeEntries[attribute & 0x0F]);
      out.bg = DacColour(*screen.dac, kAttributeEntries[(attribute >> 4) & (screen.blink ? 0x07 : 0x0F)]);
      out.blink = blink;
      frame.cells[static_cast<size_t>(row * frame.columns + column)] = Normalised(out);
    }
  }
  const pc::CursorState& cursor = screen.cursor;
  frame.cursor_visible = cursor.Visible() && cursor.column < columns && cursor.row < rows;
  frame.cursor_block = cursor.Visible() && cursor.end_line - cursor.start_line >= 3;
  frame.cursor_column = cursor.column;
  frame.cursor_row = cursor.row;
}

// 320 x 200 at 4:3 on cells of about 1:2, two pixels a cell: each terminal
// pixel is the average of the frame-buffer pixels it covers.
void ComposeGraphics(const pc::Screen& screen, TermFrame& frame) {
  const int width = std::max(1, std::min(frame.columns, frame.rows * 2 * 4 / 3));
  const int height = std::max(1, width * 3 / 4);  // in half cells
  const int left = (frame.columns - width) / 2;
  const int top = (frame.rows - (height + 1) / 2) / 2;
  uint32_t colours[256];
  for (int entry = 0; entry < 256; ++entry) colours[entry] = DacColour(*screen.dac, entry);
  const auto span = [](int i, int count, int size, int& from, int& to) {
    from = i * size / count;
    to = std::max(from + 1, (i + 1) * size / count);
  };
  std::vector<uint32_t> line(static_cast<size_t>(width));
  const auto pixel_row = [&](int y) {
    int y0, y1;
    span(y, height, pc::kFrameHeight, y0, y1);
    for (int x = 0; x < width; ++x) {
      int x0, x1;
      span(x, width, pc::kFrameWidth, x0, x1);
      uint32_t r = 0, g = 0, b = 0;
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          const uint32_t c = colours[screen.pixels[sy * pc::kFrameWidth + sx]];
          r += c >> 16;
          g += (c >> 8) & 0xFF;
          b += c & 0xFF;
        }
      }
      const uint32_t n = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
      line[static_cast<size_t>(x)] = (r / n) << 16 | (g / n) << 8 | (b / n);
    }
  };
  for (int y = 0; y < height; y += 2) {
    const int row = top + y / 2;
    if (row < 0 || row >= frame.rows) continue;
    TermCell* cells = &frame.cells[static_cast<size_t>(row * frame.columns + left)];
    pixel_row(y);
    for (int x = 0; x < width; ++x) cells[x].fg = line[static_cast<size_t>(x)];
    if (y + 1 < height) {
      pixel_row(y + 1);
      for (int x = 0; x < width; ++x) cells[x].bg = line[static_cast<size_t>(x)];
    }
    for (int x = 0; x < width; ++x) {
      cells[x].glyph = cells[x].fg == cells[x].bg ? U' ' : kUpperHalf;
      cells[x] = Normalised(cells[x]);
    }
  }
  frame.cursor_visible = false;
}

void AppendNumber(std::string& out, uint32_t n) { out += std::to_string(n); }

void AppendColour(std::string& out, const char* selector, uint32_t rgb) {
  out += selector;
  AppendNumber(out, rgb >> 16);
  out += ';';
  AppendNumber(out, (rgb >> 8) & 0xFF);
  out += ';';
  AppendNumber(out, rgb & 0xFF);
}

// Sets the pen for one cell, sending only what changes and what shows.
void SetPen(TermOutput& t, const TermCell& cell, std::string& out) {
  const bool need_fg = !Blank(cell.glyph);
  const bool need_bg = !(cell.glyph == kFullBlock && !cell.blink);
  std::string sgr;
  const auto add = [&](const std::string& part) {
    if (!sgr.empty()) sgr += ';';
    sgr += part;
  };
  if (!t.pen_known) {
    add(cell.blink ? "0;5" : "0");
    t.pen_blink = cell.blink;
  } else if (t.pen_blink != cell.blink) {
    add(cell.blink ? "5" : "25");
    t.pen_blink = cell.blink;
  }
  if ((need_fg || !t.pen_known) && (!t.pen_known || t.pen_fg != cell.fg)) {
    std::string part;
    AppendColour(part, "38;2;", cell.fg);
    add(part);
    t.pen_fg = cell.fg;
  }
  if ((need_bg || !t.pen_known) && (!t.pen_known || t.pen_bg != cell.bg)) {
    std::string part;
    AppendColour(part, "48;2;", cell.bg);
    add(part);
    t.pen_bg = cell.bg;
  }
  t.pen_known = true;
  if (!sgr.empty()) out += "\x1b[" + sgr + "m";
}

void MoveTo(TermOutput& t, int column, int row, std::string& out) {
  if (t.at_row == row && t.at_column == column) return;
  if (t.at_row == row && t.at_column >= 0 && t.at_column < column) {
    const int by = column - t.at_column;
    out += by == 1 ? std::string("\x1b[C") : "\x1b[" + std::to_string(by) + "C";
  } else {
    out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  }
  t.at_column = column;
  t.at_row = row;
}

}  // namespace

TermFrame ComposeFrame(const pc::Screen& screen, int columns, int rows) {
  TermFrame frame;
  frame.columns = std::max(columns, 0);
  frame.rows = std::max(rows, 0);
  frame.cells.assign(static_cast<size_t>(frame.columns * frame.rows), TermCell{});
  if (screen.mode == pc::VideoMode::kGraphics) {
    ComposeGraphics(screen, frame);
  } else {
    ComposeText(screen, frame);
  }
  return frame;
}

void ForgetTerminal(TermOutput& terminal) { terminal = TermOutput{}; }

void EncodeFrame(TermOutput& t, const TermFrame& wanted, std::string& out) {
  const bool whole = t.shown.columns != wanted.columns || t.shown.rows != wanted.rows ||
                     t.shown.cells.size() != wanted.cells.size();
  std::string cells;
  for (int row = 0; row < wanted.rows; ++row) {
    for (int column = 0; column < wanted.columns; ++column) {
      const size_t i = static_cast<size_t>(row * wanted.columns + column);
      const TermCell& cell = wanted.cells[i];
      if (!whole && t.shown.cells[i] == cell) continue;
      MoveTo(t, column, row, cells);
      SetPen(t, cell, cells);
      cells += EncodeUtf8(cell.glyph);
      // With autowrap off the cursor sticks at the last column; say nothing about it.
      const bool sure = column + 1 < wanted.columns && SurelyNarrow(cell.glyph);
      t.at_column = sure ? column + 1 : -1;
    }
  }
  const bool cursor_same = t.cursor_visible == wanted.cursor_visible &&
                           (!wanted.cursor_visible || (t.cursor_block == wanted.cursor_block &&
                                                       t.at_column == wanted.cursor_column &&
                                                       t.at_row == wanted.cursor_row));
  if (cells.empty() && cursor_same) {
    t.shown = wanted;
    return;
  }
  out += "\x1b[?2026h";  // one update: terminals that know it show the frame at once
  if (!cells.empty() && t.cursor_visible != 0) {
    out += "\x1b[?25l";  // no cursor hopping over the cells as they are drawn
    t.cursor_visible = 0;
  }
  out += cells;
  if (wanted.cursor_visible) {
    if (t.cursor_block != static_cast<int8_t>(wanted.cursor_block)) {
      out += wanted.cursor_block ? "\x1b[1 q" : "\x1b[3 q";  // blinking block or underline
      t.cursor_block = wanted.cursor_block;
    }
    MoveTo(t, wanted.cursor_column, wanted.cursor_row, out);
    if (t.cursor_visible != 1) out += "\x1b[?25h";
    t.cursor_visible = 1;
  } else if (t.cursor_visible != 0) {
    out += "\x1b[?25l";
    t.cursor_visible = 0;
  }
  out += "\x1b[?2026l";
  t.shown = wanted;
}

int RowsToKeep(const TermFrame& frame) {
  int last = 0;
  for (int row = 0; row < frame.rows; ++row) {
    for (int column = 0; column < frame.columns; ++column) {
      const TermCell& cell = frame.cells[static_cast<size_t>(row * frame.columns + column)];
      if (!Blank(cell.glyph) || cell.bg != 0) {
        last = row + 1;
        break;
      }
    }
  }
  return std::min(frame.rows, std::max(last, frame.cursor_row));
}

std::string EncodeInline(const TermFrame& frame, int rows) {
  std::string out = "\r";
  TermOutput t;
  for (int row = 0; row < std::min(rows, frame.rows); ++row) {
    for (int column = 0; column < frame.columns; ++column) {
      const TermCell& cell = frame.cells[static_cast<size_t>(row * frame.columns + column)];
      SetPen(t, cell, out);
      out += EncodeUtf8(cell.glyph);
    }
    out += "\x1b[0m\r\n";  // the default colours again before the line ends
    t.pen_known = false;
  }
  return out;
}
