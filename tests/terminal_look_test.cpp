// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// What the terminal front-end makes of its terminal: the colour depth from the
// environment, the characters of the locale, the nearest colours, the answers
// to its questions, and how the colours and characters reach the terminal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frontends/terminal/capabilities.h"
#include "frontends/terminal/charset.h"
#include "frontends/terminal/colours.h"
#include "frontends/terminal/output.h"
#include "frontends/terminal/probe.h"

namespace {

TEST(TerminalLook, ColourDepthFollowsNoColorTheConsoleColortermTerminfoAndTerm) {
  struct Case { const char* term; const char* colorterm; bool no_color; bool rgb; int colours; ColourDepth want; };
  const Case cases[] = {
      {"xterm-256color", "truecolor", false, false, 256, ColourDepth::kTrue},
      {"xterm-256color", "24bit", false, false, 256, ColourDepth::kTrue},
      {"xterm-direct", "", false, true, 16777216, ColourDepth::kTrue},  // terminfo's RGB or Tc
      {"xterm-256color", "", false, false, 256, ColourDepth::k256},
      {"screen-256color", "", false, false, -1, ColourDepth::k256},  // no terminfo entry: the name says it
      {"xterm", "", false, false, 8, ColourDepth::k16},
      {"vt100", "", false, false, -1, ColourDepth::k16},
      {"linux", "", false, false, 8, ColourDepth::kConsole16},
      {"linux-16color", "truecolor", false, false, 16, ColourDepth::kConsole16},
      {"xterm-256color", "truecolor", true, true, 256, ColourDepth::kNone},
      {"linux", "", true, false, 8, ColourDepth::kNone},
  };
  for (const Case& c : cases) {
    TermEnvironment e;
    e.term = c.term;
    e.colorterm = c.colorterm;
    e.no_color = c.no_color;
    e.terminfo_rgb = c.rgb;
    e.terminfo_colours = c.colours;
    EXPECT_EQ(ChooseColourDepth(e), c.want) << c.term << " " << c.colorterm << " " << c.no_color;
  }
}

// xterm as it answers with direct colour on and off (its directColor
// resource), and terminals that answer less: 24-bit where a 24-bit colour was
// taken, else the palette set where the terminal tells its entries, else what
// the environment says; the environment's own 24-bit, NO_COLOR and the Linux
// console are not asked to change.
TEST(TerminalLook, TheAnswersGiveTwentyFourBitsOrTheSetPaletteWhereTerminfoHasLess) {
  const std::string xterm_direct =
      "\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1bP1$r0;48:2::10:20:30m\x1b\\\x1b]4;15;rgb:ffff/ffff/ffff\x07"
      "\x1b]4;255;rgb:eeee/eeee/eeee\x07\x1b]11;rgb:0000/0000/0000\x07\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  const std::string xterm_indexed =
      "\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1bP1$r0;48:5:233m\x1b\\\x1b]4;15;rgb:ffff/ffff/ffff\x07"
      "\x1b]4;255;rgb:eeee/eeee/eeee\x07\x1b]11;rgb:ffff/ffff/ffff\x07\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  const std::string sixteen_entries = "\x1b]4;15;rgb:ff/ff/ff\x1b\\\x1b[?62c";
  const std::string semicolons = "\x1bP1$r48;2;10;20;30m\x1b\\\x1b[?62c";
  const std::string termcap = "\x1bP1+r5463\x1b\\\x1b[?62c";
  const std::string nothing_but_attributes = "\x1b[?62;22c";
  struct Case { const char* term; const char* colorterm; int colours; bool no_color; const std::string* replies;
                ColourDepth want; int palette_colours; bool light; };
  const Case cases[] = {
      {"xterm", "", 8, false, &xterm_direct, ColourDepth::kTrue, 256, false},
      {"xterm", "", 8, false, &xterm_indexed, ColourDepth::kPalette, 256, true},
      {"xterm-256color", "", 256, false, &xterm_indexed, ColourDepth::kPalette, 256, true},
      {"vt340", "", -1, false, &sixteen_entries, ColourDepth::kPalette, 16, false},
      {"xterm", "", 8, false, &semicolons, ColourDepth::kTrue, 16, false},
      {"xterm", "", 8, false, &termcap, ColourDepth::kTrue, 16, false},
      {"xterm", "", 8, false, &nothing_but_attributes, ColourDepth::k16, 16, false},
      {"xterm-256color", "", 256, false, &nothing_but_attributes, ColourDepth::k256, 256, false},
      {"xterm-256color", "truecolor", 256, false, &xterm_indexed, ColourDepth::kTrue, 256, true},
      {"xterm", "", 8, true, &xterm_direct, ColourDepth::kNone, 256, false},
      {"linux", "", 8, false, &sixteen_entries, ColourDepth::kConsole16, 16, false},
  };
  for (const Case& c : cases) {
    TermEnvironment e;
    e.term = c.term;
    e.colorterm = c.colorterm;
    e.terminfo_colours = c.colours;
    e.no_color = c.no_color;
    e.codeset = "UTF-8";
    ProbeAnswers answers;
    std::string rest;
    EXPECT_TRUE(ParseProbeAnswers(*c.replies, answers, rest));
    EXPECT_EQ(rest, "");
    const TermLook look = ChooseLook(e, answers, TerminalOptions::Pictures::kAuto);
    EXPECT_EQ(look.colours, c.want) << c.term << " " << *c.replies;
    EXPECT_EQ(look.palette_colours, c.palette_colours) << c.term << " " << *c.replies;
    EXPECT_EQ(look.light_background, c.light) << c.term << " " << *c.replies;
  }
  TermEnvironment tmux;
  tmux.multiplexer = true;
  ProbeAnswers tmux_answers;
  std::string rest;
  ParseProbeAnswers("\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2c", tmux_answers, rest);
  EXPECT_TRUE(InMultiplexer(TermEnvironment{}, tmux_answers));
  EXPECT_TRUE(InMultiplexer(tmux, ProbeAnswers{}));
  EXPECT_FALSE(InMultiplexer(TermEnvironment{}, ProbeAnswers{}));
}

TEST(TerminalLook, PicturesComeFromTheAnswersUnlessAnOptionForcesThem) {
  TermEnvironment utf8;
  utf8.term = "xterm-256color";
  utf8.codeset = "UTF-8";
  TermEnvironment ascii = utf8;
  ascii.codeset = "ANSI_X3.4-1968";
  ProbeAnswers none, sixel, kitty, both, foot, vte, old_vte;
  sixel.sixel = true;
  kitty.kitty = true;
  both.sixel = both.kitty = true;
  foot.version = "foot(1.16.2)";
  vte.da2_kind = 65, vte.da2_version = 7600;
  old_vte.da2_kind = 65, old_vte.da2_version = 5400;
  using P = TerminalOptions::Pictures;
  struct Case { const TermEnvironment* e; const ProbeAnswers* a; P option; PictureMode want; };
  const Case cases[] = {
      {&utf8, &none, P::kAuto, PictureMode::kQuadrants},  {&utf8, &sixel, P::kAuto, PictureMode::kSixel},
      {&utf8, &kitty, P::kAuto, PictureMode::kKitty},     {&utf8, &both, P::kAuto, PictureMode::kKitty},
      {&utf8, &foot, P::kAuto, PictureMode::kSextants},   {&utf8, &vte, P::kAuto, PictureMode::kSextants},
      {&utf8, &old_vte, P::kAuto, PictureMode::kQuadrants}, {&ascii, &none, P::kAuto, PictureMode::kAscii},
      {&ascii, &sixel, P::kAuto, PictureMode::kSixel},    {&utf8, &kitty, P::kSixel, PictureMode::kSixel},
      {&utf8, &none, P::kKitty, PictureMode::kKitty},     {&utf8, &both, P::kHalves, PictureMode::kHalves},
      {&utf8, &both, P::kOff, PictureMode::kOff},         {&ascii, &none, P::kSextants, PictureMode::kAscii},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseLook(*c.e, *c.a, c.option).pictures, c.want)
        << c.e->codeset << " sixel " << c.a->sixel << " kitty " << c.a->kitty << " " << c.a->version << " option "
        << static_cast<int>(c.option);
  }
}

TEST(TerminalLook, ACellSizeThatCannotBeIsNotUsedAndAnImageIsThenNotTrusted) {
  TermEnvironment utf8;
  utf8.term = "xterm-256color";
  utf8.codeset = "UTF-8";
  using P = TerminalOptions::Pictures;
  struct Case { bool kitty, sixel; int width, height; P option; PictureMode want; int used_width, used_height; };
  const Case cases[] = {
      {true, false, 10, 20, P::kAuto, PictureMode::kKitty, 10, 20},
      {true, false, 64, 128, P::kAuto, PictureMode::kKitty, 64, 128},      // the largest plausible
      {false, true, 0, 0, P::kAuto, PictureMode::kSixel, 0, 0},            // not told: a VT340's, later
      {true, false, 6500, 6500, P::kAuto, PictureMode::kQuadrants, 0, 0},  // kitty replying 6;6500;6500t
      {false, true, 2365, 2365, P::kAuto, PictureMode::kQuadrants, 0, 0},  // sixel replying 6;2365;2365t
      {false, true, 65535, 65535, P::kAuto, PictureMode::kQuadrants, 0, 0},
      {false, true, 819, 2621, P::kAuto, PictureMode::kQuadrants, 0, 0},  // TIOCGWINSZ's 65535 pixels
      {false, true, 65, 20, P::kAuto, PictureMode::kQuadrants, 0, 0},
      {false, true, 10, 129, P::kAuto, PictureMode::kQuadrants, 0, 0},
      {true, false, 1, 20, P::kAuto, PictureMode::kQuadrants, 0, 0},
      {true, false, 10, 0, P::kAuto, PictureMode::kQuadrants, 0, 0},
      {false, true, 6500, 6500, P::kSixel, PictureMode::kSixel, 0, 0},  // asked for by name: kept
  };
  for (const Case& c : cases) {
    ProbeAnswers a;
    a.answered = true;
    a.kitty = c.kitty;
    a.sixel = c.sixel;
    a.cell_width_px = c.width;
    a.cell_height_px = c.height;
    const TermLook look = ChooseLook(utf8, a, c.option);
    EXPECT_EQ(look.pictures, c.want) << c.width << "x" << c.height;
    EXPECT_EQ(look.cell_width_px, c.used_width) << c.width << "x" << c.height;
    EXPECT_EQ(look.cell_height_px, c.used_height) << c.width << "x" << c.height;
  }
}

TEST(TerminalLook, OnTheLinuxConsoleWhatItsFontLacksFallsBack) {
  TermEnvironment console;
  console.term = "linux";
  console.codeset = "UTF-8";
  for (char32_t c = 0x20; c < 0x7F; ++c) console.console_font.insert(c);
  console.console_font.insert({0x2588, 0x2591, 0x2592, 0x2500, 0x2502});
  const ProbeAnswers none;
  TermLook look = ChooseLook(console, none, TerminalOptions::Pictures::kAuto);
  EXPECT_EQ(look.pictures, PictureMode::kAscii);
  EXPECT_EQ(GlyphFor(look.charset, 0xDF), U'"');       // no upper half block in the font
  EXPECT_EQ(GlyphFor(look.charset, 0xC4), U'\u2500');  // a line it has
  console.console_font.insert({0x2580, 0x2584});
  EXPECT_EQ(ChooseLook(console, none, TerminalOptions::Pictures::kAuto).pictures, PictureMode::kHalves);
  EXPECT_EQ(ChooseLook(console, none, TerminalOptions::Pictures::kSextants).pictures, PictureMode::kHalves);
  console.console_font.insert({0x2598, 0x259D, 0x2596, 0x2597, 0x259A, 0x259E, 0x259B, 0x259C, 0x2599, 0x259F, 0x258C, 0x2590});
  EXPECT_EQ(ChooseLook(console, none, TerminalOptions::Pictures::kAuto).pictures, PictureMode::kQuadrants);
  // Elsewhere the font cannot be asked: all of Unicode is taken as there.
  TermEnvironment xterm = console;
  xterm.term = "xterm";
  xterm.console_font.clear();
  EXPECT_EQ(GlyphFor(ChooseLook(xterm, none, TerminalOptions::Pictures::kAuto).charset, 0xDF), U'\u2580');
}

TEST(TerminalLook, NearestColoursComeFromTheCubeTheGreyRampAndTheSixteen) {
  struct Case { uint32_t rgb; int want256; int want16; };
  const Case cases[] = {
      {0x000000, 16, 0},   {0xFFFFFF, 231, 15}, {0xAA0000, 124, 1},  {0x0000AA, 19, 4},
      {0xAA5500, 130, 3},  {0x555555, 240, 8},  {0xAAAAAA, 248, 7},  {0xFFFF55, 227, 11},
      {0x808080, 244, 7},  {0x121212, 233, 0},
      {0x5F87AF, 67, 6},   // a steel blue keeps a hue (cyan) rather than turning grey
      {0x482020, 52, 1},   // the logo's light red half faded: red, not grey
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Nearest256(c.rgb), c.want256) << std::hex << c.rgb;
    EXPECT_EQ(Nearest16(c.rgb), c.want16) << std::hex << c.rgb;
  }
  // Along a fade to black, the logo's reds and the other colours stay in their
  // hue while they can be seen as colours: never grey or another hue, in 256
  // colours or in sixteen, until they are dark enough for black.
  for (const uint32_t vga : {0xAA0000u, 0xFF5555u, 0x00AA00u, 0xAA5500u, 0x5555FFu, 0xAA00AAu}) {
    for (int step = 63; step >= 0; --step) {
      const auto fade = [&](int shift) { return static_cast<uint32_t>(((vga >> shift & 0xFF) * step / 63) << shift); };
      const uint32_t rgb = fade(16) | fade(8) | fade(0);
      const Oklab want = ToOklab(rgb);
      if (want.Chroma() < 0.06) continue;  // (too dark to be seen as a colour)
      const uint8_t n256 = Nearest256(rgb);
      const Oklab got256 = ToOklab(Colour256(n256));
      if (n256 != 16) {
        ASSERT_GE(got256.Chroma(), 0.03) << std::hex << rgb << " turned grey in 256 colours";
        EXPECT_LT(std::abs(std::remainder(got256.HueDegrees() - want.HueDegrees(), 360.0)), 35) << std::hex << rgb;  // (the cube has no dark orange)
      }
      const uint8_t n16 = Nearest16(rgb);
      const Oklab got16 = ToOklab(AnsiColour(n16));
      if (n16 != 0) {
        EXPECT_GE(got16.Chroma(), 0.03) << std::hex << rgb << " turned grey in 16 colours";
        EXPECT_LT(std::abs(std::remainder(got16.HueDegrees() - want.HueDegrees(), 360.0)), 40) << std::hex << rgb;
      }
    }
  }
  // The PC's attribute colours are the sixteen, in ANSI order.
  for (int vga = 0; vga < 16; ++vga) EXPECT_EQ(Nearest16(AnsiColour(AnsiFromVga(vga))), AnsiFromVga(vga));
  EXPECT_EQ(AnsiFromVga(1), 4);  // blue
  EXPECT_EQ(AnsiFromVga(4), 1);  // red
  EXPECT_EQ(AnsiFromVga(14), 11);  // yellow
  EXPECT_EQ(ConsolePaletteEntry(12, 0xFF5555), "\x1b]PCFF5555");
}

TEST(TerminalLook, AnotherCodesetKeepsWhatItHasAndFallsBackToAscii) {
  const Charset latin1 = CharsetFor("ISO-8859-1");
  ASSERT_FALSE(latin1.utf8);
  EXPECT_EQ(GlyphFor(latin1, 0x82), U'\u00e9');  // é is in Latin-1
  std::string out;
  AppendGlyph(latin1, U'\u00e9', out);
  EXPECT_EQ(out, "\xe9");
  const Charset ascii = CharsetFor("ANSI_X3.4-1968");
  struct Case { uint8_t byte; char want; };
  const Case cases[] = {{0x82, 'e'}, {0x87, 'c'}, {0xC4, '-'}, {0xCD, '-'}, {0xB3, '|'}, {0xBA, '|'},
                        {0xC9, '+'}, {0xC5, '+'}, {0xDA, '+'}, {0xDB, '#'}, {0xB1, '%'}, {0xB0, ':'},
                        {0xDF, '"'}, {0xFF, ' '}, {0x10, '>'}, {'A', 'A'}};
  for (const Case& c : cases) {
    EXPECT_EQ(GlyphFor(ascii, c.byte), static_cast<char32_t>(c.want)) << int{c.byte};
  }
  EXPECT_EQ(GlyphFor(ascii, 0xE9), U'T');  // Θ
  // Every glyph falls back to printable ASCII.
  for (int b = 0; b < 256; ++b) {
    const char32_t g = GlyphFor(ascii, static_cast<uint8_t>(b));
    EXPECT_TRUE(g >= 0x20 && g < 0x7F) << b;
  }
  EXPECT_TRUE(CharsetFor("UTF-8").utf8);
  EXPECT_TRUE(CharsetFor("utf8").utf8);
}

// A screen of the text page: attribute a on the whole page, character c in the corner.
struct Page {
  std::vector<uint8_t> text = std::vector<uint8_t>(pc::kTextPageBytes, 0);
  std::vector<uint8_t> pixels = std::vector<uint8_t>(pc::kFrameBytes, 0);
  std::array<uint8_t, 768> dac{};
  Page() {
    const uint8_t entries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int c = 0; c < 16; ++c) {
      const int bright = c & 8 ? 21 : 0;
      dac[static_cast<size_t>(entries[c] * 3)] = static_cast<uint8_t>((c & 4 ? 42 : 0) + bright);
      dac[static_cast<size_t>(entries[c] * 3 + 1)] = static_cast<uint8_t>(c == 6 ? 21 : (c & 2 ? 42 : 0) + bright);
      dac[static_cast<size_t>(entries[c] * 3 + 2)] = static_cast<uint8_t>((c & 1 ? 42 : 0) + bright);
    }
    for (int i = 0; i < pc::kTextPageBytes; i += 2) {
      text[static_cast<size_t>(i)] = ' ';
      text[static_cast<size_t>(i) + 1] = 0x07;
    }
  }
  void Set(int column, int row, uint8_t character, uint8_t attribute) {
    text[static_cast<size_t>((row * 80 + column) * 2)] = character;
    text[static_cast<size_t>((row * 80 + column) * 2 + 1)] = attribute;
  }
  pc::Screen Screen() const { return {pc::VideoMode::kText, text.data(), pixels.data(), &dac, {0, 0, 0x20, 0}, false}; }
};

TermLook WithColours(ColourDepth depth) {
  TermLook look;
  look.colours = depth;
  return look;
}

std::string Encoded(const Page& page, const TermLook& look) {
  TermOutput t;
  std::string out;
  EncodeFrame(t, ComposeFrame(page.Screen(), 80, 25, look), out, look);
  return out;
}

TEST(TerminalLook, EachDepthSendsItsOwnEscapes) {
  Page page;
  page.Set(0, 0, 'E', 0x4F);  // the highlight: white on red
  page.Set(1, 0, 'g', 0x0E);  // yellow on black
  struct Case { ColourDepth depth; const char* highlight; const char* yellow; const char* never; };
  const Case cases[] = {
      {ColourDepth::kTrue, "38;2;255;255;255;48;2;170;0;0mE", "38;2;255;255;85;48;2;0;0;0mg", "38;5;"},
      {ColourDepth::k256, "38;5;231;48;5;124mE", "38;5;227;48;5;16mg", "38;2;"},
      {ColourDepth::k16, "97;41mE", "93;40mg", "8;5;"},
      {ColourDepth::kConsole16, "1;37;41mE", "33;40mg", "8;2;"},
      {ColourDepth::kNone, "\x1b[0;7mE", "\x1b[27mg", "38;"},
  };
  for (const Case& c : cases) {
    const std::string out = Encoded(page, WithColours(c.depth));
    EXPECT_NE(out.find(c.highlight), std::string::npos) << static_cast<int>(c.depth) << ": " << out.substr(0, 120);
    EXPECT_NE(out.find(c.yellow), std::string::npos) << static_cast<int>(c.depth) << ": " << out.substr(0, 120);
    EXPECT_EQ(out.find(c.never), std::string::npos) << static_cast<int>(c.depth);
  }
}

TEST(TerminalLook, WithoutColoursTheHighlightIsReverseVideoAndFadedTextGoes) {
  Page page;
  page.Set(0, 0, 'E', 0x4F);
  page.Set(1, 0, 'g', 0x07);
  page.Set(2, 0, 'x', 0x00);  // black on black: nothing to see
  const TermLook look = WithColours(ColourDepth::kNone);
  TermFrame f = ComposeFrame(page.Screen(), 80, 25, look);
  EXPECT_TRUE(f.At(0, 0).reverse);
  EXPECT_EQ(f.At(0, 0).glyph, U'E');
  EXPECT_FALSE(f.At(1, 0).reverse);
  EXPECT_EQ(f.At(1, 0).glyph, U'g');
  EXPECT_EQ(f.At(2, 0).glyph, U' ');
  // Faded to black: the page is empty, the highlight too.
  page.dac.fill(0);
  f = ComposeFrame(page.Screen(), 80, 25, look);
  EXPECT_EQ(f.At(0, 0), TermCell{});
  EXPECT_EQ(f.At(1, 0), TermCell{});
}

TEST(TerminalLook, TheLinuxConsolesPaletteCarriesTheFadeAndTheCellsStayPut) {
  Page page;
  page.Set(0, 0, 'E', 0x4F);
  page.Set(1, 0, 'g', 0x0E);
  const TermLook look = WithColours(ColourDepth::kConsole16);
  TermOutput t;
  std::string first;
  EncodeFrame(t, ComposeFrame(page.Screen(), 80, 25, look), first, look);
  // All sixteen entries the first time, in ANSI order: 1 is the PC's red, 4 its blue.
  for (int n = 0; n < 16; ++n) {
    const std::string entry = ConsolePaletteEntry(n, AnsiColour(n));
    EXPECT_NE(first.find(entry), std::string::npos) << entry.substr(1);
  }
  // A fade step: only the entries that changed, and no cell.
  for (size_t i = 0; i < page.dac.size(); ++i) page.dac[i] = static_cast<uint8_t>(page.dac[i] / 2);
  std::string fade;
  EncodeFrame(t, ComposeFrame(page.Screen(), 80, 25, look), fade, look);
  EXPECT_NE(fade.find(ConsolePaletteEntry(1, 0x550000)), std::string::npos) << fade;
  EXPECT_EQ(fade.find(ConsolePaletteEntry(0, 0)), std::string::npos);
  // Nothing but palette entries.
  std::string rest = fade;
  for (size_t at; (at = rest.find("\x1b]P")) != std::string::npos;) rest.erase(at, 10);
  EXPECT_EQ(rest, "");
}

TEST(TerminalLook, TheProbesAnswersAreReadAndKeysTypedMeanwhileKept) {
  ProbeAnswers a;
  std::string rest;
  const std::string replies =
      "\x1b_Gi=31;OK\x1b\\"       // kitty
      "x"                          // a key typed
      "\x1b[6;17;8t"               // cells of 8 x 17 pixels
      "\x1bP>|XTerm(379)\x1b\\"    // XTVERSION
      "\x1b[>41;379;0c"            // secondary attributes
      "\x1b[A"                     // Up, typed
      "\x1b[?63;1;2;4;6;9c";       // primary attributes with sixel
  EXPECT_TRUE(ParseProbeAnswers(replies, a, rest));
  EXPECT_TRUE(a.kitty);
  EXPECT_TRUE(a.sixel);
  EXPECT_EQ(a.cell_width_px, 8);
  EXPECT_EQ(a.cell_height_px, 17);
  EXPECT_EQ(a.version, "XTerm(379)");
  EXPECT_EQ(a.da2_kind, 41);
  EXPECT_EQ(a.da2_version, 379);
  EXPECT_EQ(rest, "x\x1b[A");
  // The Linux console: no sixel; attribute 4 must be one of the list, not the class.
  ProbeAnswers console, vt340_class;
  rest.clear();
  EXPECT_TRUE(ParseProbeAnswers("\x1b[?6c", console, rest));
  EXPECT_FALSE(console.sixel);
  EXPECT_TRUE(ParseProbeAnswers("\x1b[?4c", vt340_class, rest));
  EXPECT_FALSE(vt340_class.sixel);
  // No answer yet: not done; registers.
  ProbeAnswers partial;
  EXPECT_FALSE(ParseProbeAnswers("\x1b[?1;0;256S\x1b[?6", partial, rest));
  EXPECT_EQ(partial.colour_registers, 256);
  EXPECT_EQ(ProbeQuestions(true), "\x1b[c");  // the console is asked only what it understands
  EXPECT_EQ(ProbeQuestions(false).substr(ProbeQuestions(false).size() - 3), "\x1b[c");  // the last question
  // Inside tmux, nothing it would take for the pane's title (an APC string).
  EXPECT_NE(ProbeQuestions(false, false).find("\x1b_G"), std::string::npos);
  EXPECT_EQ(ProbeQuestions(false, true).find("\x1b_"), std::string::npos);
  EXPECT_EQ(ProbeQuestions(false, true).rfind("\x1b[22;2t", 0), 0u);  // the title saved first
}

}  // namespace
