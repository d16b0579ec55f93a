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
#include "frontends/common/options.h"
#include "frontends/headless/host.h"
#include "frontends/terminal/host.h"
#include "frontends/window/host.h"
#include "platform/fm_chip.h"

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
    std::fprintf(stderr, "glimmervoxhaven: %s\nTry 'glimmervoxhaven --help' for more information.\n",
                 error.c_str());
    return 2;
  }
  if (options->help) return WriteStandardOutput(UsageText(), "the help");
  if (options->version) return WriteStandardOutput("glimmervoxhaven " GVH_VERSION "\n", "the version");
  if (!options->export_dir.empty()) {
    const int status = ExportContent(options->export_dir, error);
    if (status != 0) std::fprintf(stderr, "glimmervoxhaven: %s\n", error.c_str());
    return status;
  }
  if (!options->export_text_dir.empty()) {
    const int status = ExportText(options->export_text_dir, error);
    if (status != 0) std::fprintf(stderr, "glimmervoxhaven: %s\n", error.c_str());
    return status;
  }
  pc::SelectFmCore(options->opl);
  SelectEdition(EditionFor(options->language));
  switch (options->frontend) {
    case Options::Frontend::kHeadless:
      return RunHeadless(*options);
    case Options::Frontend::kWindow:
      return RunWindow(*options);
    case Options::Frontend::kTerminal:
      return RunTerminal(*options);
    case Options::Frontend::kDefault:
      break;
  }
  if (DisplayAvailable()) {
    // Returns only when no window could be opened (the display named is not
    // there): then the terminal, when there is one.
    const int status = RunWindow(*options);
    if (!::isatty(STDOUT_FILENO)) return status;
  }
  if (::isatty(STDOUT_FILENO)) return RunTerminal(*options);
  std::fprintf(stderr,
               "glimmervoxhaven: no display and standard output is not a terminal "
               "(use --window, --terminal or --headless=SCRIPT)\n");
  return 2;
}
