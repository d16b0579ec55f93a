// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/probe.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "frontends/terminal/colours.h"
#include "frontends/terminal/mode.h"

namespace {

std::vector<int> Numbers(std::string_view text) {
  std::vector<int> out{0};
  for (const char c : text) {
    if (c == ';') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      out.back() = out.back() * 10 + (c - '0');
      if (out.back() > 100000) out.back() = 100000;
    }
  }
  return out;
}

// A control string (DCS or APC) from just after its introducer; the index of
// its first byte after the string terminator, or npos when it is unfinished.
size_t StringEnd(std::string_view bytes, size_t from) {
  for (size_t i = from; i < bytes.size(); ++i) {
    if (bytes[i] == '\x07') return i + 1;
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '\\') return i + 2;
  }
  return std::string_view::npos;
}

// One colour component of an X colour name (1 to 4 hex digits), as 0..255.
int HexComponent(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return -1;
  int value = 0;
  for (const char c : digits) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  const int top = (1 << (4 * static_cast<int>(digits.size()))) - 1;
  return (value * 255 + top / 2) / top;
}

// "rgb:RRRR/GGGG/BBBB" as how light it is, 0..255; -1 when it is not that.
int LumaOf(std::string_view colour) {
  if (colour.substr(0, 4) != "rgb:") return -1;
  colour.remove_prefix(4);
  int c[3];
  for (int k = 0; k < 3; ++k) {
    const size_t slash = k < 2 ? colour.find('/') : colour.size();
    if (slash == std::string_view::npos) return -1;
    c[k] = HexComponent(colour.substr(0, slash));
    if (c[k] < 0) return -1;
    colour.remove_prefix(std::min(colour.size(), slash + 1));
  }
  return (2 * c[0] + 5 * c[1] + c[2]) / 8;
}

// The answers that come as operating system commands: palette entries (OSC 4)
// and the background colour (OSC 11).
void ParseOsc(std::string_view body, ProbeAnswers& answers) {
  const std::vector<int> n = Numbers(body.substr(0, body.find(":")));
  if (body.substr(0, 2) == "4;" && n.size() >= 2 && body.find(";rgb:") != std::string_view::npos) {
    answers.palette_entries = std::max(answers.palette_entries, std::min(n[1], 255) + 1);
  } else if (body.substr(0, 3) == "11;") {
    answers.background_luma = LumaOf(body.substr(3));
  }
}

// The answers that come as device control strings: XTVERSION, DECRQSS of the
// SGR set before it (24-bit taken: the colour comes back) and XTGETTCAP.
void ParseDcs(std::string_view body, ProbeAnswers& answers) {
  if (body.substr(0, 2) == ">|") {
    answers.version = std::string(body.substr(2));
  } else if (body.substr(0, 3) == "1$r") {
    for (const char* colour : {"10:20:30", "10;20;30"}) {
      if (body.find(colour) != std::string_view::npos) answers.direct_colour = true;
    }
  } else if (body.substr(0, 3) == "1+r") {
    // The names asked, in hex: RGB and Tc (a boolean comes back without a value).
    if (body.find("524742") != std::string_view::npos || body.find("5463") != std::string_view::npos) {
      answers.direct_colour = true;
    }
  }
}

uint64_t NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000;
}

}  // namespace

std::string ProbeQuestions(bool linux_console, bool multiplexer) {
  if (linux_console) return "\x1b[c";
  std::string questions = "\x1b[22;2t";  // the title saved (kProbeTitleBack)
  if (!multiplexer) questions += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";  // kitty graphics: a 1x1 image, only checked
  return questions +
         "\x1b[16t"                                       // the cell size in pixels
         "\x1b[>0q"                                       // XTVERSION
         "\x1b[>c"                                        // secondary device attributes
         "\x1b[48;2;10;20;30m\x1bP$qm\x1b\\\x1b[0m"        // a 24-bit background, read back (DECRQSS)
         "\x1bP+q524742;5463\x1b\\"                       // XTGETTCAP: RGB, Tc
         "\x1b]4;15;?\x07\x1b]4;255;?\x07"                 // palette entries 15 and 255
         "\x1b]11;?\x07"                                   // the background colour
         "\x1b[c";                                        // primary device attributes
}

std::string RegisterQuestions() { return "\x1b[?1;3;256S\x1b[?1;1;0S\x1b[c"; }

bool ParseProbeAnswers(std::string_view bytes, ProbeAnswers& answers, std::string& rest) {
  bool primary = false;
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != '\x1b' || i + 1 >= bytes.size()) {
      rest += bytes[i++];
      continue;
    }
    const char kind = bytes[i + 1];
    if (kind == '[') {
      size_t j = i + 2;
      while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x20 && static_cast<unsigned char>(bytes[j]) <= 0x3F) ++j;
      if (j >= bytes.size()) {
        rest.append(bytes.substr(i));
        break;
      }
      const std::string_view parameters = bytes.substr(i + 2, j - i - 2);
      const char final_byte = bytes[j];
      const char marker = parameters.empty() ? '\0' : parameters[0];
      const std::vector<int> n = Numbers(parameters);
      if (final_byte == 'c' && marker == '?') {
        primary = answers.answered = true;
        for (size_t k = 0; k < n.size(); ++k) answers.sixel = answers.sixel || (k > 0 && n[k] == 4);
      } else if (final_byte == 'c' && marker == '>') {
        answers.da2_kind = n[0];
        answers.da2_version = n.size() > 1 ? n[1] : 0;
      } else if (final_byte == 't' && n.size() == 3 && n[0] == 6) {
        answers.cell_height_px = n[1];
        answers.cell_width_px = n[2];
      } else if (final_byte == 'S' && marker == '?' && n.size() == 3 && n[0] == 1) {
        if (n[1] == 0) answers.colour_registers = n[2];
      } else {
        rest.append(bytes.substr(i, j + 1 - i));  // not an answer: a key
      }
      i = j + 1;
    } else if (kind == 'P' || kind == '_' || kind == ']') {
      const size_t end = StringEnd(bytes, i + 2);
      if (end == std::string_view::npos) {  // still coming: the keyboard's decoder skips the rest
        rest.append(bytes.substr(i));
        break;
      }
      std::string_view body = bytes.substr(i + 2, end - i - 2);
      body = body.substr(0, body.size() - (body.back() == '\x07' ? 1 : 2));
      if (kind == 'P') ParseDcs(body, answers);
      if (kind == ']') ParseOsc(body, answers);
      if (kind == '_' && body.substr(0, 1) == "G" && body.find("i=31") != std::string_view::npos &&
          body.find(";OK") != std::string_view::npos) {
        answers.kitty = true;
      }
      i = end;
    } else {
      rest += bytes[i++];
    }
  }
  return primary;
}

bool AskTerminal(const std::string& questions, ProbeAnswers& answers, std::string& typed, bool& answering) {
  answering = false;
  if (WriteTerminal(questions) != WriteEnd::kAll) return false;
  std::string received;
  const uint64_t end_ms = NowMs() + kProbeTimeoutMs;
  bool done = false;
  while (!done && !QuitSignalPending()) {
    const uint64_t now = NowMs();
    if (now >= end_ms) break;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(end_ms - now));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (fd.revents & POLLIN) == 0) break;
    char buffer[1024];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    received.append(buffer, static_cast<size_t>(n));
    ProbeAnswers scratch;
    std::string ignored;
    done = ParseProbeAnswers(received, scratch, ignored);
    if (received.size() >= kMostAnswerBytes) break;  // no answer is this long; the rest is read as keys
  }
  const bool primary = ParseProbeAnswers(received, answers, typed);
  answering = !primary && received.find('\x1b') != std::string::npos;
  return primary;
}

void CellSizeFromKernel(ProbeAnswers& answers) {
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return;
  if (size.ws_xpixel == 0 || size.ws_ypixel == 0) return;
  answers.cell_width_px = size.ws_xpixel / size.ws_col;
  answers.cell_height_px = size.ws_ypixel / size.ws_row;
}

TermLook FindLook(TerminalOptions::Pictures pictures, std::string& typed, bool& answering,
                  const std::function<void(const TermLook&)>& draw_first) {
  const TermEnvironment environment = ReadTermEnvironment();
  ProbeAnswers answers;
  CellSizeFromKernel(answers);
  const bool console = IsLinuxConsole(environment);
  if (draw_first && ColoursSettled(environment)) draw_first(ChooseLook(environment, answers, pictures));
  AskTerminal(ProbeQuestions(console, environment.multiplexer), answers, typed, answering);
  if (!console) WriteTerminal(kProbeTitleBack);
  TermLook look = ChooseLook(environment, answers, pictures);
  // (A terminal still answering the first questions is not asked more.)
  if (look.pictures == PictureMode::kSixel && !console && !answering) {
    RestoreOnLeave(kRegistersReset);
    ProbeAnswers registers;
    AskTerminal(RegisterQuestions(), registers, typed, answering);
    if (registers.colour_registers > 0) look.colour_registers = registers.colour_registers;
  }
  if (look.colours == ColourDepth::kConsole16) RestoreOnLeave(kConsolePaletteReset);
  if (look.colours == ColourDepth::kPalette) RestoreOnLeave(kPaletteReset);
  return look;
}
