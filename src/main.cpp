// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The composition root: parses the program's options, then hands the virtual
// PC to one front-end, or exports the built-in content. The one file that
// knows every front-end.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontends/common/article_text.h"
#include "frontends/common/export_content.h"
#include "frontends/common/say.h"
#include "frontends/headless/host.h"
#include "frontends/terminal/host.h"
#include "frontends/window/host.h"
#include "platform/fm_chip.h"
#include "program_options.h"

namespace {

bool DisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Writes TEXT to standard output and makes sure it got there: a full disk or a
// closed pipe is an output that could not be written (status 4), not success.
int WriteStandardOutput(const char* text, const char* what) {
  errno = 0;
  const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
  if (written) return 0;
  std::fprintf(stderr, "glimmervoxhaven: cannot write %s to standard output: %s\n", what,
               std::strerror(errno != 0 ? errno : EIO));
  return 4;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const std::optional<Options> options = ParseOptions(argc, argv, error);
  if (!options) {
    Say("%s", error.c_str());
    std::fputs("Try 'glimmervoxhaven --help' for more information.\n", stderr);
    return kUsageErrorStatus;
  }
  if (options->help) return WriteStandardOutput(UsageText(), "the help");
  if (options->version) return WriteStandardOutput("glimmervoxhaven " GVH_VERSION "\n", "the version");
  if (!options->export_dir.empty()) {
    const int status = ExportContent(options->export_dir, error);
    if (status != 0) Say("%s", error.c_str());
    return status;
  }
  if (!options->export_text_dir.empty()) {
    const int status = ExportText(options->export_text_dir, error);
    if (status != 0) Say("%s", error.c_str());
    return status;
  }
  const CommonOptions& common = options->common;
  pc::SelectFmCore(common.opl);
  SelectEdition(EditionFor(options->language));
  switch (common.frontend) {
    case CommonOptions::Frontend::kHeadless:
      return RunHeadless(common, options->headless);
    case CommonOptions::Frontend::kWindow:
      return RunWindow(common, options->window);
    case CommonOptions::Frontend::kTerminal:
      return RunTerminal(common, options->terminal);
    case CommonOptions::Frontend::kDefault:
      break;
  }
  if (DisplayAvailable()) {
    // Returns only when no window could be opened (the display named is not
    // there): then the terminal, when there is one.
    const int status = RunWindow(common, options->window);
    if (!::isatty(STDOUT_FILENO)) return status;
  }
  if (::isatty(STDOUT_FILENO)) return RunTerminal(common, options->terminal);
  Say("no display and standard output is not a terminal (use --window, --terminal or --headless=SCRIPT)");
  return kUsageErrorStatus;
}
