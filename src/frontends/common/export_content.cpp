#include "frontends/common/export_content.h"

#include <sys/stat.h>

#include <filesystem>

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

int WriteItems(const std::string& dir, std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(dir, code);
  if (code) {
    const std::string link = DanglingLinkIn(dir);
    error = "cannot make the folder " + ShownPath(dir) + ": " +
            (link.empty() ? code.message() : ShownPath(link) + " is a symbolic link to something that does not exist");
    return kUsageErrorStatus;
  }
  for (const ExportItem& item : ExportItems()) {
    const std::string_view bytes(reinterpret_cast<const char*>(item.bytes.data()), item.bytes.size());
    if (!ReplaceFile(dir + "/" + item.file_name, bytes, error)) {
      error = "cannot write " + error;
      return pc::kOutputFailedStatus;
    }
  }
  return 0;
}

}  // namespace

int ExportContent(const std::string& dir, std::string& error) {
  // Ctrl+C and the like wait until the export is done, so that no temporary
  // file is left; they take effect then.
  const EndingSignalsHeld held;
  return WriteItems(dir, error);
}
