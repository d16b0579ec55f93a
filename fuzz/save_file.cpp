// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The screen-save file among whatever may stand under its name: the input is a
// sequence of steps (plant a file, a link, a folder, a pipe, a hard link,
// another run's locked file; swap or cut the file; save; restore). Every
// restore brings back the page its save took, no file error is left pending,
// and nothing that is not the run's own file changes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/host.h"
#include "reader/screen_stack.h"
#include "services/console.h"

namespace {

namespace fs = std::filesystem;

constexpr char kName[] = "KVX$SV.1";
const std::string kTarget = "not the magazine's";

class QuietHost : public pc::Host {
 public:
  uint64_t NowUs() override { return 0; }
  void WaitUntil(uint64_t) override {}
  void WaitForKey(uint64_t) override {}
  void Note(const std::string&) override {}
};

std::string Contents(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::array<uint8_t, pc::kTextPageBytes> Painted(uint8_t seed) {
  std::array<uint8_t, pc::kTextPageBytes> cells{};
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint8_t>(seed * 31 + i * (seed | 1));
  return cells;
}

fs::path& Folder() {
  static fs::path folder;
  return folder;
}

void RemoveFolder() {
  std::error_code ignored;
  fs::remove_all(Folder(), ignored);
}

// A folder of the process's own, entered once (the file services work in the
// current folder; so give libFuzzer absolute paths) and removed at the end.
void EnterFolder() {
  if (!Folder().empty()) return;
  Folder() = fs::temp_directory_path() / ("gvh-fuzz-save-" + std::to_string(::getpid()));
  fs::remove_all(Folder());
  fs::create_directories(Folder());
  fs::current_path(Folder());
  std::atexit(RemoveFolder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterFolder();
  static QuietHost host;
  pc::AttachHost(&host);
  pc::ResetMachine();
  InitConsole();
  InitScreenStack();
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  { std::ofstream("target") << kTarget; }

  FuzzInput in{data, size};
  std::vector<std::array<uint8_t, pc::kTextPageBytes>> saved;
  std::string planted;  // a regular file of someone else's under the name, and its bytes
  bool foreign = false;
  int other_run = -1;  // another run's lock on the file under the name
  for (int step = 0; step < 64 && in.size > 0; ++step) {
    const uint8_t op = in.Take<uint8_t>();
    const uint8_t arg = in.Take<uint8_t>();
    switch (op % 10) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:
      case 5: {  // something else under the name
        if (other_run >= 0) ::close(other_run);
        other_run = -1;
        fs::remove_all(kName);
        foreign = false;
        if (op % 10 == 1) {
          planted.assign(static_cast<size_t>(arg) * 37, static_cast<char>(arg));
          std::ofstream(kName, std::ios::binary) << planted;
          foreign = true;
          if (arg % 2 == 1) {  // held by another run
            other_run = ::open(kName, O_RDONLY | O_CLOEXEC);
            FUZZ_CHECK(other_run >= 0 && ::flock(other_run, LOCK_EX | LOCK_NB) == 0);
          }
        } else if (op % 10 == 2) {
          fs::create_symlink(arg % 2 ? "target" : "nowhere", kName);
        } else if (op % 10 == 3) {
          fs::create_directory(kName);
        } else if (op % 10 == 4) {
          FUZZ_CHECK(::mkfifo(kName, 0600) == 0);
        } else if (op % 10 == 5) {
          fs::create_hard_link("target", kName);
        }
        break;
      }
      case 6:
      case 7:  // a save
        if (saved.size() >= 3) break;
        saved.push_back(Painted(arg));
        CopyToTextPage(saved.back().data());
        PushScreen();
        FUZZ_CHECK(pc::FileError() == 0);
        CopyToTextPage(Painted(static_cast<uint8_t>(arg + 1)).data());  // the viewer paints over it
        break;
      case 8: {  // a restore
        if (saved.empty()) break;
        PopScreen();
        FUZZ_CHECK(pc::FileError() == 0);
        FUZZ_CHECK(std::equal(saved.back().begin(), saved.back().end(), pc::TextPage()));
        saved.pop_back();
        break;
      }
      case 9: {  // the file under the name changed meanwhile: cut short, or swapped for another
        struct stat info {};
        if (::lstat(kName, &info) != 0 || !S_ISREG(info.st_mode) || foreign || info.st_nlink != 1) break;
        if (arg % 2 == 0) {
          [[maybe_unused]] const int cut = ::truncate(kName, arg);
        } else {
          fs::remove(kName);
          planted.assign(arg, 'x');
          std::ofstream(kName, std::ios::binary) << planted;
          foreign = true;
        }
        break;
      }
    }
    FUZZ_CHECK(ScreenSaveDepth == static_cast<int16_t>(saved.size()));
    FUZZ_CHECK(Contents("target") == kTarget);
    if (foreign) FUZZ_CHECK(Contents(kName) == planted);
  }
  while (!saved.empty()) {
    PopScreen();
    FUZZ_CHECK(std::equal(saved.back().begin(), saved.back().end(), pc::TextPage()));
    saved.pop_back();
  }
  if (foreign) FUZZ_CHECK(Contents(kName) == planted);
  FUZZ_CHECK(!fs::exists("KVX$SV.2") && !fs::exists("KVX$SV.3"));  // never planted: the run's own, gone
  if (other_run >= 0) ::close(other_run);
  return 0;
}
