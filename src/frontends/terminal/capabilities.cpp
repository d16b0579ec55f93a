// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/capabilities.h"

#include <iconv.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>
#include <cerrno>

#include "text/cp437.h"
#include "text/utf8.h"

namespace {

// The cast to unsigned char matters for bytes from 0x80 up: tolower is undefined for a negative
// value other than EOF.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// An unset variable and an empty one look the same to callers, so NO_COLOR set to nothing does not
// turn colours off.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Terminals known to draw the sextants themselves, whatever the font.
bool DrawsSextants(const ProbeAnswers& answers) {
  // Only the start of the name is compared, in lower case, so whatever follows it in the answer,
  // such as a version, does not matter.
  const std::string name = Lower(answers.version);
  for (const char* known : {"kitty", "foot", "wezterm", "ghostty"}) {
    if (StartsWith(name, known)) return true;
  }
  return answers.da2_kind == 65 && answers.da2_version >= 6200;  // VTE 0.62 and later
}

// ChooseLook calls this only for a mode asked for by name; the final return covers kAuto, which
// has no mode of its own.
PictureMode Forced(TerminalOptions::Pictures pictures) {
  switch (pictures) {
    case TerminalOptions::Pictures::kSixel: return PictureMode::kSixel;
    case TerminalOptions::Pictures::kKitty: return PictureMode::kKitty;
    case TerminalOptions::Pictures::kSextants: return PictureMode::kSextants;
    case TerminalOptions::Pictures::kQuadrants: return PictureMode::kQuadrants;
    case TerminalOptions::Pictures::kHalves: return PictureMode::kHalves;
    case TerminalOptions::Pictures::kOff: return PictureMode::kOff;
    case TerminalOptions::Pictures::kAuto: break;
  }
  return PictureMode::kHalves;
}

bool HasAll(const Charset& charset, std::u32string_view glyphs) {
  for (const char32_t g : glyphs) {
    if (!charset.Has(g)) return false;
  }
  return true;
}

// The characters of the Linux console's font, from its Unicode map.
std::set<char32_t> ConsoleFont() {
  std::set<char32_t> font;
  unimapdesc map{};
  std::vector<unipair> pairs;
  // The first call offers no room and is made only to learn the count: for a font with entries the
  // kernel sets entry_ct and fails with ENOMEM. The second call, with the buffer in place, fetches
  // the pairs. Any other failure gives an empty set, which ChooseLook takes as a font that is not
  // known.
  if (::ioctl(STDOUT_FILENO, GIO_UNIMAP, &map) != 0 && errno != ENOMEM) return font;
  pairs.resize(map.entry_ct);
  map.entries = pairs.data();
  if (map.entry_ct == 0 || ::ioctl(STDOUT_FILENO, GIO_UNIMAP, &map) != 0) return font;
  for (size_t i = 0; i < map.entry_ct && i < pairs.size(); ++i) font.insert(pairs[i].unicode);
  return font;
}

}  // namespace

// Both sides must be within their bounds, ends included; one bad side rules out the whole cell.
bool PlausibleCell(int width_px, int height_px) {
  return width_px >= kMinCellPx && width_px <= kMaxCellWidthPx && height_px >= kMinCellPx &&
         height_px <= kMaxCellHeightPx;
}

TermEnvironment ReadTermEnvironment() {
  TermEnvironment e;
  e.term = Env("TERM");
  e.colorterm = Env("COLORTERM");
  e.no_color = !Env("NO_COLOR").empty();
  // The variables show a session directly; the TERM prefixes also cover names such as
  // "screen-256color".
  e.multiplexer = !Env("TMUX").empty() || !Env("STY").empty() || StartsWith(e.term, "tmux") ||
                  StartsWith(e.term, "screen");
  // COLORFGBG is "foreground;background" (rxvt, konsole), sometimes with a middle field.
  if (const std::string fgbg = Env("COLORFGBG"); !fgbg.empty()) {
    // The background is the last field: "15;default;0" gives "0". Without a semicolon rfind
    // returns npos, and npos + 1 wraps to 0, so the whole value is taken.
    const std::string last = fgbg.substr(fgbg.rfind(';') + 1);
    // With at most two characters, checking the first and the last checks them all, so stoi cannot
    // throw. A word such as "default" is passed over.
    if (!last.empty() && last.size() <= 2 && std::isdigit(static_cast<unsigned char>(last[0])) &&
        std::isdigit(static_cast<unsigned char>(last.back()))) {
      e.colorfgbg_background = std::stoi(last);
    }
  }
  if (!e.term.empty()) {
    int status = 0;
    // Given a place for the status, setupterm reports an unknown terminal by its result; with a
    // null pointer it would print a message and exit the program.
    if (::setupterm(e.term.c_str(), STDOUT_FILENO, &status) == 0) {
      // tigetflag returns -1 for a name that is not a boolean capability and 0 for one that is
      // absent, so only a positive result counts.
      e.terminfo_rgb = ::tigetflag(const_cast<char*>("RGB")) > 0 || ::tigetflag(const_cast<char*>("Tc")) > 0;
      e.terminfo_colours = ::tigetnum(const_cast<char*>("colors"));
      ::del_curterm(cur_term);
    }
  }
  // The codeset of the locale the environment names; the program itself keeps
  // the "C" locale it started in.
  if (IsLinuxConsole(e)) e.console_font = ConsoleFont();
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  // The name is copied because the next setlocale call may overwrite the string that `previous`
  // points to.
  const std::string saved = previous != nullptr ? previous : "C";
  // If the environment names a locale the system lacks, setlocale returns null and changes
  // nothing, and the codeset keeps its initial value.
  if (std::setlocale(LC_CTYPE, "") != nullptr) e.codeset = ::nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, saved.c_str());
  return e;
}

// The prefix includes the hyphen, so variants like "linux-16color" count, but not other names that
// merely begin with "linux".
bool IsLinuxConsole(const TermEnvironment& environment) {
  return environment.term == "linux" || StartsWith(environment.term, "linux-");
}

// The order decides: NO_COLOR beats everything, and the Linux console is settled before COLORTERM
// is looked at. TERM=xterm-256color without COLORTERM or an RGB flag gives k256.
ColourDepth ChooseColourDepth(const TermEnvironment& e) {
  if (e.no_color) return ColourDepth::kNone;
  if (IsLinuxConsole(e)) return ColourDepth::kConsole16;
  const std::string colorterm = Lower(e.colorterm);
  if (colorterm == "truecolor" || colorterm == "24bit" || e.terminfo_rgb) return ColourDepth::kTrue;
  if (e.terminfo_colours >= 256 || e.term.find("256color") != std::string::npos) return ColourDepth::k256;
  return ColourDepth::k16;
}

// True when the environment alone decides. The two middling results, k16 and k256, may still be
// changed by the terminal's answers.
bool ColoursSettled(const TermEnvironment& e) {
  const ColourDepth depth = ChooseColourDepth(e);
  return depth == ColourDepth::kNone || depth == ColourDepth::kConsole16 || depth == ColourDepth::kTrue;
}

// Answers only refine an unsettled choice. Plain TERM=xterm gives k16 by itself, kPalette if the
// terminal reports 16 or more palette entries, and kTrue if it reports direct colour.
ColourDepth ChooseColourDepth(const TermEnvironment& e, const ProbeAnswers& answers) {
  if (ColoursSettled(e)) return ChooseColourDepth(e);
  if (answers.direct_colour) return ColourDepth::kTrue;
  if (answers.palette_entries >= 16) return ColourDepth::kPalette;
  return ChooseColourDepth(e);
}

// The terminal's answers are used as well as the environment, since TMUX and STY need not be
// passed on, for example through ssh.
bool InMultiplexer(const TermEnvironment& e, const ProbeAnswers& answers) {
  const std::string name = Lower(answers.version);
  return e.multiplexer || answers.da2_kind == 84 || answers.da2_kind == 83 || StartsWith(name, "tmux") ||
         StartsWith(name, "screen");  // (84 'T' is tmux, 83 'S' screen)
}

// A UTF-8 codeset returns the Charset as constructed. For any other, `native` maps the characters
// of code page 437's upper half to their bytes in that codeset; it stays empty when iconv does not
// know the codeset.
Charset CharsetFor(const std::string& codeset) {
  Charset charset;
  const std::string name = Lower(codeset);
  if (name == "utf-8" || name == "utf8") return charset;
  charset.utf8 = false;
  iconv_t convert = ::iconv_open(codeset.c_str(), "UTF-8");
  if (convert == reinterpret_cast<iconv_t>(-1)) return charset;
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(byte));
    std::string in = EncodeUtf8(glyph);
    char out[8];
    char* in_p = in.data();
    char* out_p = out;
    size_t in_left = in.size(), out_left = sizeof out;
    ::iconv(convert, nullptr, nullptr, nullptr, nullptr);
    // A glyph is stored only if iconv reports no error and used up the input. In ISO-8859-1,
    // U+00E9 is stored as the single byte E9. The stored length comes from how far out_p moved.
    if (::iconv(convert, &in_p, &in_left, &out_p, &out_left) != static_cast<size_t>(-1) && in_left == 0) {
      charset.native[glyph] = std::string(out, static_cast<size_t>(out_p - out));
    }
  }
  ::iconv_close(convert);
  return charset;
}

// The charset is filled in before the picture mode is chosen, because the checks at the end lower
// the mode to what its characters allow.
TermLook ChooseLook(const TermEnvironment& e, const ProbeAnswers& answers, TerminalOptions::Pictures pictures) {
  TermLook look;
  look.colours = ChooseColourDepth(e, answers);
  const bool has_256 = answers.palette_entries >= 256 || e.terminfo_colours >= 256 ||
                       e.term.find("256color") != std::string::npos;
  look.palette_colours = has_256 ? 256 : 16;
  // The background the terminal says it has; else COLORFGBG's (7 light grey, 15 white).
  look.light_background = answers.background_luma >= 0 ? answers.background_luma >= 128
                                                        : e.colorfgbg_background == 7 || e.colorfgbg_background == 15;
  look.charset = CharsetFor(e.codeset);
  // An empty set means no console or a map that could not be read, so the font is then left as
  // unknown rather than as having no characters.
  if (!e.console_font.empty()) {
    look.charset.font_known = true;
    look.charset.font = e.console_font;
  }
  // A cell size that cannot be is not used; an image is then not trusted to
  // fit either (asked for by name, it gets a VT340's cells).
  const bool told = answers.cell_width_px != 0 || answers.cell_height_px != 0;
  // No answer at all (0 by 0) still allows images, but an answer outside the bounds does not: then
  // even a terminal that reports kitty or sixel support gets cells in automatic mode.
  const bool plausible = PlausibleCell(answers.cell_width_px, answers.cell_height_px);
  if (plausible) {
    look.cell_width_px = answers.cell_width_px;
    look.cell_height_px = answers.cell_height_px;
  }
  look.colour_registers = answers.colour_registers > 0 ? answers.colour_registers : 256;
  const bool images = !told || plausible;
  if (pictures != TerminalOptions::Pictures::kAuto) {
    // A mode asked for by name skips the answers about images. Sextants, quadrants and halves
    // still pass through the character checks below.
    look.pictures = Forced(pictures);
  } else if (answers.kitty && images) {
    look.pictures = PictureMode::kKitty;
  } else if (answers.sixel && images) {
    look.pictures = PictureMode::kSixel;
  } else if (DrawsSextants(answers)) {
    look.pictures = PictureMode::kSextants;
  } else {
    look.pictures = PictureMode::kQuadrants;
  }
  // Cells need their block characters: the finest the font has, down to
  // coloured blanks. (Sextants are only chosen where the terminal draws them.)
  if (look.pictures == PictureMode::kSextants &&
      !HasAll(look.charset, U"\U0001FB00\U0001FB01\U0001FB3B")) {
    look.pictures = PictureMode::kQuadrants;
  }
  // Each check looks at the mode the one before may have left, so a choice can drop several steps.
  // Quadrants in a font with only U+2580 and U+2584 become halves; without those two they go on to
  // kAscii.
  if (look.pictures == PictureMode::kQuadrants && !HasAll(look.charset, U"\u2598\u259D\u2596\u2597\u259A\u259E\u259B\u259C\u2599\u259F\u258C\u2590\u2580\u2584")) {
    look.pictures = PictureMode::kHalves;
  }
  if (look.pictures == PictureMode::kHalves && !HasAll(look.charset, U"\u2580\u2584")) look.pictures = PictureMode::kAscii;
  return look;
}
