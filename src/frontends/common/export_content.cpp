// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/export_content.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "content/export.h"
#include "frontends/common/end_signals.h"
#include "frontends/common/output_file.h"
#include "frontends/common/say.h"
#include "frontends/common/shown_text.h"
#include "platform/host.h"

namespace {

// The part of `dir` that is a symbolic link to nothing, if one is: then the
// folder cannot be made, and "File exists" would not say why.
std::string DanglingLinkIn(const std::filesystem::path& dir) {
  std::filesystem::path prefix;
  for (const std::filesystem::path& part : dir) {
    prefix /= part;
    struct stat info {};
    if (::lstat(prefix.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && ::stat(prefix.c_str(), &info) != 0) {
      return prefix.string();
    }
  }
  return "";
}

int WriteFiles(const std::string& dir, std::span<const ExportFile> files, std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(dir, code);
  if (code) {
    const std::string link = DanglingLinkIn(dir);
    error = "cannot make the folder " + ShownPath(dir) + ": " +
            (link.empty() ? code.message() : ShownPath(link) + " is a symbolic link to something that does not exist");
    return kUsageErrorStatus;
  }
  for (const ExportFile& file : files) {
    const size_t slash = file.name.rfind('/');
    if (slash != std::string::npos) std::filesystem::create_directories(dir + "/" + file.name.substr(0, slash), code);
    if (!ReplaceFile(dir + "/" + file.name, file.bytes, error)) {
      error = "cannot write " + error;
      return pc::kOutputFailedStatus;
    }
  }
  return 0;
}

}  // namespace

int ExportFiles(const std::string& dir, std::span<const ExportFile> files, std::string& error) {
  // Ctrl+C and the like wait until the export is done, so that no temporary
  // file is left; they take effect then.
  const EndingSignalsHeld held;
  return WriteFiles(dir, files, error);
}

int ExportContent(const std::string& dir, std::string& error) {
  std::vector<ExportFile> files;
  for (const ExportItem& item : ExportItems())
    files.push_back({item.file_name, std::string(reinterpret_cast<const char*>(item.bytes.data()), item.bytes.size())});
  return ExportFiles(dir, files, error);
}
