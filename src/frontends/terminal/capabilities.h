// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// What the terminal can show: its colours (from COLORTERM, terminfo, TERM and
// NO_COLOR), its characters (from the locale's codeset) and its pictures (from
// what the terminal answered when asked), and the choice made from them.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "frontends/terminal/options.h"

enum class ColourDepth : uint8_t {
  kNone,       // NO_COLOR: no colour escapes; the highlight in reverse video
  k16,         // the sixteen ANSI colours, nearest by value
  kConsole16,  // the Linux console: sixteen colours whose palette we set
  kPalette,    // an xterm-like terminal's first sixteen colours set with OSC 4
               // (and the 240 fixed ones beside them where it has 256)
  k256,        // the 6x6x6 cube and the grey ramp
  kTrue,       // 24-bit
};

// How mode 13h is shown.
enum class PictureMode : uint8_t {
  kOff,        // not at all: a black screen while the picture runs
  kAscii,      // one coloured blank a cell (no block characters to be had)
  kHalves,     // upper half blocks, 1 x 2 pixels a cell
  kQuadrants,  // 2 x 2
  kSextants,   // 2 x 3 (Symbols for Legacy Computing)
  kSixel,
  kKitty,
};

// The characters the locale's codeset has besides ASCII: UTF-8 has them all
// (on the Linux console: all its font has); another codeset has those listed
// (with their bytes in it).
struct Charset {
  bool utf8 = true;
  std::map<char32_t, std::string> native;
  bool font_known = false;
  std::set<char32_t> font;
  bool Has(char32_t glyph) const {
    if (glyph < 0x80) return true;
    if (!utf8) return native.count(glyph) != 0;
    return !font_known || font.count(glyph) != 0;
  }
};

struct TermLook {
  ColourDepth colours = ColourDepth::kTrue;
  int palette_colours = 16;       // kPalette: 256 where the terminal has them
  bool light_background = false;  // the terminal's own background (for NO_COLOR pictures)
  Charset charset;
  PictureMode pictures = PictureMode::kHalves;
  int cell_width_px = 0, cell_height_px = 0;  // 0: not known (always plausible when known)
  int colour_registers = 256;                 // sixel
};

// What the environment says, read once at the start.
struct TermEnvironment {
  std::string term, colorterm, codeset;
  bool no_color = false;      // NO_COLOR set and not empty
  bool terminfo_rgb = false;  // terminfo's RGB or Tc flag
  int terminfo_colours = -1;  // terminfo's colors; -1 when not known
  bool multiplexer = false;   // inside tmux or screen (TMUX or STY set, or TERM says so)
  int colorfgbg_background = -1;  // COLORFGBG's background colour number; -1 when not set
  std::set<char32_t> console_font;  // the Linux console's font, when it can be read
};

// The terminal's own answers to the questions of the probe.
struct ProbeAnswers {
  bool answered = false;  // the primary device attributes came back
  bool sixel = false;     // attribute 4 among them
  bool kitty = false;     // the kitty graphics query was answered OK
  int cell_width_px = 0, cell_height_px = 0;
  int colour_registers = 0;  // sixel colour registers; 0 when not told
  std::string version;       // XTVERSION's name and version
  int da2_kind = -1, da2_version = 0;  // secondary device attributes
  bool direct_colour = false;  // a 24-bit colour came back from DECRQSS, or XTGETTCAP has RGB or Tc
  int palette_entries = 0;     // the highest palette entry OSC 4 answered for, plus one
  int background_luma = -1;    // OSC 11: how light the terminal's background is, 0..255
};

// The cell sizes a terminal may have, in pixels. The terminal tells its own
// (or the kernel's window size does); whatever is outside is no cell size but
// a fault or a hostile answer, taken as none.
constexpr int kMinCellPx = 2;
constexpr int kMaxCellWidthPx = 64;
constexpr int kMaxCellHeightPx = 128;
bool PlausibleCell(int width_px, int height_px);

// Reads TERM, COLORTERM, NO_COLOR, terminfo and the locale's codeset.
TermEnvironment ReadTermEnvironment();
// Whether TERM names the Linux console.
bool IsLinuxConsole(const TermEnvironment& environment);
ColourDepth ChooseColourDepth(const TermEnvironment& environment);
// With the terminal's answers: 24-bit where it took a 24-bit colour, else its
// palette set where it answered for its entries, else as the environment says.
ColourDepth ChooseColourDepth(const TermEnvironment& environment, const ProbeAnswers& answers);
// Whether the environment alone decides the colours (the answers can then
// change only how pictures are shown).
bool ColoursSettled(const TermEnvironment& environment);
// Whether the answers or the environment say a multiplexer (tmux, screen) runs us.
bool InMultiplexer(const TermEnvironment& environment, const ProbeAnswers& answers);
// The characters of the codeset: UTF-8, or those of code page 437's glyphs
// that the codeset has (by iconv).
Charset CharsetFor(const std::string& codeset);
// Everything together; `pictures` from the command line may force a mode.
TermLook ChooseLook(const TermEnvironment& environment, const ProbeAnswers& answers, TerminalOptions::Pictures pictures);
