// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "program_options.h"

#include <vector>

#include "frontends/common/host_keys.h"
#include "frontends/common/shown_text.h"

namespace {

// The whole table, in the order --help shows it.
std::vector<OptionLine> OptionTable(Options& o) {
  using Frontend = CommonOptions::Frontend;
  std::vector<OptionLine> lines = {
      FlagLine("--window", "show the magazine in a window (default with a display)",
               [&o] { o.common.frontend = Frontend::kWindow; }),
      FlagLine("--terminal", "show it in this terminal (default without a display)",
               [&o] { o.common.frontend = Frontend::kTerminal; }),
  };
  const auto append = [&lines](std::vector<OptionLine> more) {
    for (OptionLine& line : more) lines.push_back(std::move(line));
  };
  append(WindowOptionLines(o.window));
  append(SoundOptionLines(o.common));
  append(TerminalOptionLines(o.terminal));
  append(HeadlessOptionLines(o.common, o.headless));
  append(TraceOptionLines(o.common));
  append({
      ValueLine(
          "--lang", "fr|en|auto",
          "the articles in French (default, as the magazine was made),\nin English, or as LANGUAGE/LC_ALL/LANG say",
          [&o](const std::string& value, std::string& error) {
            const std::optional<Language> language = ParseLanguage(value);
            if (!language) {
              error = "--lang wants fr, en or auto, got '" + Shown(value) + "'";
              return false;
            }
            o.language = *language;
            return true;
          }),
      TextLine("--export-content", "DIR", "write every built-in item in its stored format, then exit", o.export_dir),
      TextLine("--export-text", "DIR",
               "write every article of both editions as UTF-8 text, and\nindex.html with all of them, then exit",
               o.export_text_dir),
      FlagLine("--help", "", [&o] { o.help = true; }),
      FlagLine("--version", nullptr, [&o] { o.version = true; }),
  });
  lines[lines.size() - 2].shown = "--help, --version";
  return lines;
}

}  // namespace

const char* UsageText() {
  static const std::string text = [] {
    Options unused;
    return "usage: glimmervoxhaven [options]\n" + OptionHelp(OptionTable(unused)) +
           "keys the magazine never receives (in the window, and in a terminal that sends them):\n" +
           HelpLine("F11, Alt+Enter", "full screen on and off (the window)") +
           HelpLine("Ctrl+Z", "suspend (the terminal; the shell's fg resumes)") + HostKeysHelp() +
           "exit status: 0 after the closing screen, 1 the window's display went away, 2 usage\n"
           "error, 3 a headless script ended while the magazine waits for a key, 4 an output\n"
           "(trace, audio, recording, snapshot, exported file) could not be written, 203 out of\n"
           "memory, 128+N ended by signal N (130 SIGINT, 143 SIGTERM, 129 SIGHUP)\n";
  }();
  return text.c_str();
}

std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error) {
  Options options;
  const std::vector<OptionLine> table = OptionTable(options);
  if (!ParseOptionLines(table, argc, argv, error)) return std::nullopt;
  if (!CheckHeadlessOptions(options.common, options.headless, error)) return std::nullopt;
  return options;
}
