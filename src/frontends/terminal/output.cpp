// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/output.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "frontends/terminal/charset.h"
#include "frontends/terminal/colours.h"
#include "frontends/terminal/mosaic.h"

namespace {

// Attribute colour c is shown with this DAC entry (the VGA's palette registers in mode 3).
constexpr uint8_t kAttributeEntries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
// Without colours: a background this light shows in reverse video, and a
// glyph needs this much contrast to show at all (so fades still fade).
constexpr int kLitLuma = 40;

// Glyphs every terminal draws one cell wide. After any other the encoder
// places the cursor again, in case the terminal took two cells for it.
bool SurelyNarrow(char32_t glyph) {
  return glyph < 0x2000 || (glyph >= 0x2500 && glyph <= 0x259F) || (glyph >= 0x1FB00 && glyph <= 0x1FB3B);
}

// Clears what cannot be seen, so that cells that look alike are equal.
TermCell Normalised(TermCell cell) {
  if (Blank(cell.glyph)) {
    cell.fg = 0;
    cell.blink = false;
  } else if (cell.glyph == kFullBlock && !cell.blink && !cell.reverse) {
    cell.bg = 0;  // (any value: it does not show)
  }
  return cell;
}

// Without colours: reverse video on a light background, the glyph only where it stands out.
void Monochrome(TermCell& cell) {
  const int fg = Luma(cell.fg), bg = Luma(cell.bg);
  cell.reverse = bg >= kLitLuma;
  const bool visible = cell.reverse ? std::abs(fg - bg) >= kLitLuma : fg >= kLitLuma;
  if (!visible) cell.glyph = U' ';
  cell.fg = cell.bg = 0;
}

void ComposeText(const pc::Screen& screen, const TermLook& look, TermFrame& frame) {
  int left, top;
  TextOrigin(frame.columns, frame.rows, left, top);
  const int columns = std::min(frame.columns - left, pc::kTextColumns);
  const int rows = std::min(frame.rows - top, pc::kTextRows);
  // The Linux console and a terminal whose palette we set: the cells name
  // palette entries, set to the DAC's colours for the attribute colours.
  const bool console = look.colours == ColourDepth::kConsole16 || look.colours == ColourDepth::kPalette;
  const bool blocks = look.charset.Has(kFullBlock);
  if (console) {
    frame.console_palette = true;
    for (int c = 0; c < 16; ++c) frame.palette[static_cast<size_t>(AnsiFromVga(c))] = DacColour(*screen.dac, kAttributeEntries[c]);
  }
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const uint8_t* cell = screen.text + (row * pc::kTextColumns + column) * 2;
      const uint8_t attribute = cell[1];
      const int fg = attribute & 0x0F, bg = (attribute >> 4) & (screen.blink ? 0x07 : 0x0F);
      TermCell out;
      out.glyph = GlyphFor(look.charset, cell[0]);
      out.blink = screen.blink && (attribute & 0x80) != 0;
      if (console) {
        out.fg = static_cast<uint32_t>(AnsiFromVga(fg));
        out.bg = static_cast<uint32_t>(AnsiFromVga(bg));
      } else {
        out.fg = DacColour(*screen.dac, kAttributeEntries[fg]);
        out.bg = DacColour(*screen.dac, kAttributeEntries[bg]);
      }
      if (cell[0] == 0xDB && !blocks && look.colours != ColourDepth::kNone) {
        out.glyph = U' ';  // a full block is a blank in the block's colour
        out.bg = out.fg;
      }
      if (look.colours == ColourDepth::kNone) {
        Monochrome(out);
      } else if (!console) {
        out.fg = PenColour(look.colours, out.fg);
        out.bg = PenColour(look.colours, out.bg);
      }
      frame.At(left + column, top + row) = Normalised(out);
    }
  }
  const pc::CursorState& cursor = screen.cursor;
  frame.cursor_visible = cursor.Visible() && cursor.column < columns && cursor.row < rows;
  frame.cursor_block = cursor.Visible() && cursor.end_line - cursor.start_line >= 3;
  frame.cursor_column = left + cursor.column;
  frame.cursor_row = top + cursor.row;
}

// The Linux console's sixteen colours for a mosaic: black, then the picture's
// colours brought down to fifteen, the most used as backgrounds first (a
// bright background needs the blink attribute there).
void ConsoleColours(TermFrame& frame) {
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> used;  // colour: (cells, as background)
  for (const TermCell& cell : frame.cells) {
    if (!Blank(cell.glyph)) ++used[cell.fg].first;
    ++used[cell.bg].first;
    ++used[cell.bg].second;
  }
  used.erase(0);
  std::vector<std::pair<uint32_t, uint32_t>> weighted;
  for (const auto& [colour, count] : used) weighted.emplace_back(colour, count.first);
  std::vector<uint32_t> palette = ReduceColours(weighted, 15);
  std::vector<uint32_t> as_background(palette.size(), 0);
  for (const auto& [colour, count] : used) as_background[NearestOf(palette, colour)] += count.second;
  std::vector<size_t> order(palette.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return as_background[a] > as_background[b]; });
  std::vector<uint32_t> slots{0};
  for (const size_t i : order) slots.push_back(palette[i]);
  frame.console_palette = true;
  frame.palette.fill(0);
  for (size_t i = 0; i < slots.size(); ++i) frame.palette[i] = slots[i];
  std::map<uint32_t, uint32_t> slot_of{{0, 0}};
  const auto slot = [&](uint32_t colour) {
    const auto found = slot_of.find(colour);
    if (found != slot_of.end()) return found->second;
    return slot_of[colour] = static_cast<uint32_t>(NearestOf(slots, colour));
  };
  for (TermCell& cell : frame.cells) {
    cell.fg = slot(cell.fg);
    cell.bg = slot(cell.bg);
  }
}

void ComposeGraphics(const pc::Screen& screen, const TermLook& look, TermFrame& frame) {
  frame.cursor_visible = false;
  if (look.pictures == PictureMode::kOff || look.pictures == PictureMode::kSixel ||
      look.pictures == PictureMode::kKitty) {
    return;  // black cells: an image goes over them, or nothing
  }
  ComposeMosaic(screen, look, frame);
  if (look.colours == ColourDepth::kConsole16 || (look.colours == ColourDepth::kPalette && look.palette_colours < 256)) {
    ConsoleColours(frame);
  } else if (look.colours != ColourDepth::kNone) {
    // (A set palette's terminal with 256 colours: the 240 fixed ones.)
    const ColourDepth depth = look.colours == ColourDepth::kPalette ? ColourDepth::k256 : look.colours;
    for (TermCell& cell : frame.cells) {
      cell.fg = PenColour(depth, cell.fg);
      cell.bg = PenColour(depth, cell.bg);
    }
  }
  for (TermCell& cell : frame.cells) {
    if (look.colours != ColourDepth::kNone && cell.fg == cell.bg) cell.glyph = U' ';  // alike once brought down
    cell = Normalised(cell);
  }
}

// Sets the pen for one cell, sending only what changes and what shows.
void SetPen(TermOutput& t, const TermCell& cell, const TermLook& look, std::string& out) {
  // A set palette with only sixteen colours takes them as SGR 30..37 and 90..97.
  const ColourDepth depth =
      look.colours == ColourDepth::kPalette && look.palette_colours < 256 ? ColourDepth::k16 : look.colours;
  const bool console = depth == ColourDepth::kConsole16;
  const bool need_fg = !Blank(cell.glyph);
  const bool need_bg = !(cell.glyph == kFullBlock && !cell.blink && !cell.reverse);
  // The console shows its bright half by bold (foreground) and blink (background).
  bool bold = false;
  if (console) bold = need_fg ? cell.fg >= 8 : t.pen_known && t.pen_bold;
  const bool blink = cell.blink || (console && cell.bg >= 8);
  std::string sgr;
  const auto add = [&](const std::string& part) {
    if (!sgr.empty()) sgr += ';';
    sgr += part;
  };
  const auto toggle = [&](bool& state, bool wanted, const char* on, const char* off) {
    if (!t.pen_known) {
      if (wanted) add(on);
    } else if (state != wanted) {
      add(wanted ? on : off);
    }
    state = wanted;
  };
  if (!t.pen_known) add("0");
  toggle(t.pen_bold, bold, "1", "22");
  toggle(t.pen_blink, blink, "5", "25");
  toggle(t.pen_reverse, cell.reverse, "7", "27");
  if (depth != ColourDepth::kNone) {
    if ((need_fg || !t.pen_known) && (!t.pen_known || t.pen_fg != cell.fg)) {
      add(SgrColour(depth, false, cell.fg));
      t.pen_fg = cell.fg;
    }
    if ((need_bg || !t.pen_known) && (!t.pen_known || t.pen_bg != cell.bg)) {
      add(SgrColour(depth, true, cell.bg));
      t.pen_bg = cell.bg;
    }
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
    out += "\x1b[" + std::to_string(t.origin_row + row + 1) + ";" + std::to_string(t.origin_column + column + 1) + "H";
  }
  t.at_column = column;
  t.at_row = row;
}

void SendPalette(TermOutput& t, const TermFrame& wanted, const TermLook& look, std::string& out) {
  if (!wanted.console_palette) return;
  std::vector<std::pair<int, uint32_t>> changed;
  for (size_t n = 0; n < wanted.palette.size(); ++n) {
    if (t.palette_known && t.palette[n] == wanted.palette[n]) continue;
    if (look.colours == ColourDepth::kConsole16) {
      out += ConsolePaletteEntry(static_cast<int>(n), wanted.palette[n]);
    } else {
      changed.emplace_back(static_cast<int>(n), wanted.palette[n]);
    }
  }
  out += PaletteEntries(changed);
  t.palette = wanted.palette;
  t.palette_known = true;
}

}  // namespace

void TextOrigin(int columns, int rows, int& left, int& top) {
  left = std::max(0, (columns - pc::kTextColumns) / 2);
  top = std::max(0, (rows - pc::kTextRows) / 2);
}

DrawnArea AreaFor(int columns, int rows) {
  DrawnArea area;
  area.columns = std::clamp(columns, 0, kMaxDrawnColumns);
  area.rows = std::clamp(rows, 0, kMaxDrawnRows);
  area.left = (std::max(columns, 0) - area.columns) / 2;
  area.top = (std::max(rows, 0) - area.rows) / 2;
  return area;
}

TermFrame ComposeFrame(const pc::Screen& screen, int columns, int rows, const TermLook& look) {
  TermFrame frame;
  frame.columns = std::clamp(columns, 0, kMaxDrawnColumns);
  frame.rows = std::clamp(rows, 0, kMaxDrawnRows);
  // Black: palette entry 0 where the palette is ours (and set), else the depth's black.
  const bool palette = look.colours == ColourDepth::kPalette;
  const bool set_palette = look.colours == ColourDepth::kConsole16 ||
                           (palette && (screen.mode == pc::VideoMode::kText || look.palette_colours < 256));
  frame.black = set_palette ? 0 : PenColour(palette ? ColourDepth::k256 : look.colours, 0);
  frame.cells.assign(static_cast<size_t>(frame.columns * frame.rows), TermCell{U' ', 0, frame.black});
  if (screen.mode == pc::VideoMode::kGraphics) {
    ComposeGraphics(screen, look, frame);
  } else {
    ComposeText(screen, look, frame);
  }
  return frame;
}

void ForgetTerminal(TermOutput& terminal) {
  TermOutput fresh;
  fresh.origin_column = terminal.origin_column;
  fresh.origin_row = terminal.origin_row;
  terminal = fresh;
}

void EncodeFrame(TermOutput& t, const TermFrame& wanted, std::string& out, const TermLook& look) {
  const bool whole = t.shown.columns != wanted.columns || t.shown.rows != wanted.rows ||
                     t.shown.cells.size() != wanted.cells.size();
  std::string cells;
  SendPalette(t, wanted, look, cells);
  for (int row = 0; row < wanted.rows; ++row) {
    for (int column = 0; column < wanted.columns; ++column) {
      const size_t i = static_cast<size_t>(row * wanted.columns + column);
      const TermCell& cell = wanted.cells[i];
      if (!whole && t.shown.cells[i] == cell) continue;
      MoveTo(t, column, row, cells);
      SetPen(t, cell, look, cells);
      AppendGlyph(look.charset, cell.glyph, cells);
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
  t.shown = wanted;
}

std::string TooSmallMessage(int columns, int rows, int needed_columns, int needed_rows) {
  // (No-break spaces hold a size together; they go out as spaces.)
  const std::string nbsp = "\xa0";
  const auto size = [&](int c, int r) { return std::to_string(c) + nbsp + "x" + nbsp + std::to_string(r); };
  const std::string text = "Glimmervoxhaven needs a terminal of at least " + size(needed_columns, needed_rows) +
                           " characters.\nThis one is " + size(columns, rows) +
                           ": please enlarge it.\nThe magazine waits meanwhile. Ctrl+C ends it.";
  const size_t width = static_cast<size_t>(std::max(columns, 1));
  std::vector<std::string> lines;
  std::string line, word;
  const auto put_word = [&] {
    while (word.size() > width) {  // a word wider than the terminal: cut
      if (!line.empty()) lines.push_back(line), line.clear();
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    if (word.empty()) return;
    if (!line.empty() && line.size() + 1 + word.size() > width) lines.push_back(line), line.clear();
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  };
  for (const char c : text) {
    if (c == ' ' || c == '\n') {
      put_word();
      if (c == '\n') lines.push_back(line), line.clear();
    } else {
      word += c;
    }
  }
  put_word();
  lines.push_back(line);
  std::string out = "\x1b[0m\x1b[2J";
  for (int row = 0; row < static_cast<int>(lines.size()) && row < std::max(rows, 1); ++row) {
    std::string shown = lines[static_cast<size_t>(row)];
    std::replace(shown.begin(), shown.end(), '\xa0', ' ');
    out += "\x1b[" + std::to_string(row + 1) + ";1H" + shown;
  }
  return out;
}

int RowsToKeep(const TermFrame& frame) {
  int last = 0;
  for (int row = 0; row < frame.rows; ++row) {
    for (int column = 0; column < frame.columns; ++column) {
      const TermCell& cell = frame.cells[static_cast<size_t>(row * frame.columns + column)];
      if (!Blank(cell.glyph) || cell.bg != frame.black || cell.reverse) {
        last = row + 1;
        break;
      }
    }
  }
  return std::min(frame.rows, std::max(last, frame.cursor_row));
}

std::string EncodeInline(const TermFrame& frame, int rows, const TermLook& look) {
  std::string out = "\r";
  TermOutput t;
  for (int row = 0; row < std::min(rows, frame.rows); ++row) {
    for (int column = 0; column < frame.columns; ++column) {
      const TermCell& cell = frame.cells[static_cast<size_t>(row * frame.columns + column)];
      SetPen(t, cell, look, out);
      AppendGlyph(look.charset, cell.glyph, out);
    }
    out += "\x1b[0m\r\n";  // the default colours again before the line ends
    t.pen_known = false;
  }
  return out;
}
