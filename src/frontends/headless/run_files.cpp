// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/run_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "frontends/common/output_file.h"
#include "frontends/common/shown_text.h"

namespace fs = std::filesystem;

namespace {

// A run's file is known in two ways: by device and inode when it exists, and by resolved path,
// which also works for an output that has yet to be created.
struct RunFile {
  std::string role;  // "the script", ...
  std::string shown;
  fs::path canonical;  // links resolved where they exist
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
};

// An empty path gives an entry with an empty `canonical` and `exists` false, which neither Same
// nor SnapshotAt can match.
RunFile Describe(const std::string& role, const std::string& path) {
  RunFile file{role, ShownPath(path), {}, false, 0, 0};
  if (path.empty()) return file;
  std::error_code code;
  // weakly_canonical resolves the part of the path that exists and only normalises the rest, so a
  // missing output still gets a comparable path. On an error it gives an empty path rather than
  // throwing.
  file.canonical = fs::weakly_canonical(fs::absolute(path, code), code);
  struct stat info {};
  // stat follows symbolic links, so a link and its target come out with one inode, as do two hard
  // links.
  if (::stat(path.c_str(), &info) == 0) {
    file.exists = true;
    file.device = info.st_dev;
    file.inode = info.st_ino;
  }
  return file;
}

// Standard input, when it is a file: where it stands, to be told from the outputs.
bool DescribeStandardInput(RunFile& file) {
  struct stat info {};
  // A pipe or a terminal is no regular file and has nothing to compare with the outputs.
  if (::fstat(STDIN_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::error_code code;
  const fs::path path = fs::read_symlink("/proc/self/fd/0", code);
  file = Describe("the script", code ? "" : path.string());
  // The descriptor's own device and inode replace what Describe found by name, since the name may
  // by now be gone or lead to another file.
  file.shown = "(standard input)";
  file.exists = true;
  file.device = info.st_dev;
  file.inode = info.st_ino;
  return true;
}

// Hard links have different paths, so the inode is compared first; two outputs that do not exist
// yet can only be matched by path.
bool Same(const RunFile& a, const RunFile& b) {
  if (a.exists && b.exists && a.device == b.device && a.inode == b.inode) return true;
  return !a.canonical.empty() && a.canonical == b.canonical;
}

// The snapshot that `file` would be, if it is one: NAME.txt or NAME.png in the snapshot folder.
std::string SnapshotAt(const RunFile& file, const fs::path& folder, const std::set<std::string>& names) {
  if (file.canonical.empty() || file.canonical.parent_path() != folder) return "";
  const std::string extension = file.canonical.extension().string();
  if (extension != ".txt" && extension != ".png") return "";
  // With "final" among the names, final.png directly in the folder is a match, while final.wav or
  // sub/final.png is not.
  return names.count(file.canonical.stem().string()) != 0 ? file.canonical.filename().string() : "";
}

}  // namespace

bool RefuseSharedFiles(const CommonOptions& common, const HeadlessOptions& options,
                       const std::set<std::string>& snapshot_names, std::string& error) {
  std::vector<RunFile> files;
  RunFile input;
  if (options.script_path != "-") {
    files.push_back(Describe("the script", options.script_path));
  } else if (DescribeStandardInput(input)) {
    files.push_back(input);
  }
  const std::pair<const char*, const std::string*> outputs[] = {
      {"the trace", &common.trace_path}, {"the audio", &options.audio_path}, {"the recording", &options.record.path}};
  for (const auto& [role, path] : outputs) {
    if (path->empty()) continue;
    if (!CheckOutputPath(role, *path, error)) return false;
    files.push_back(Describe(role, *path));
  }
  // Each pair is compared once, and the file listed later is named first in the message.
  for (size_t i = 0; i < files.size(); ++i) {
    for (size_t j = i + 1; j < files.size(); ++j) {
      if (Same(files[i], files[j])) {
        error = files[j].role + " " + files[j].shown + " is the same file as " + files[i].role + " " +
                files[i].shown + "; nothing was written";
        return false;
      }
    }
  }
  std::error_code code;
  const fs::path folder = fs::weakly_canonical(fs::absolute(options.snapshot_dir, code), code);
  for (const RunFile& file : files) {
    const std::string snapshot = SnapshotAt(file, folder, snapshot_names);
    if (!snapshot.empty()) {
      error = file.role + " " + file.shown + " is the snapshot " + snapshot + "; nothing was written";
      return false;
    }
  }
  return true;
}
