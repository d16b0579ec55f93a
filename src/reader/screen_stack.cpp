// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* The screen-save file: DOS 3Ch create (an existing file is emptied), 40h write,
 * 3Dh open for reading and writing, 3Fh read, 3Eh close, 41h delete, each of one
 * 4000-byte record of raw text-page cells.
 *
 * Beside the file every save keeps the cells in memory, and a restore whose file
 * could not be made, written or read back whole takes them from there, so a
 * failing file never loses the menu screen. The platform creates the file only
 * as a regular file of our own, never through a link, so whatever else stands
 * under the name is left alone and the memory copy serves.
 */
#include "reader/screen_stack.h"

#include <array>
#include <cstring>
#include <string>

#include "platform/pc.h"
#include "services/console.h"

int16_t ScreenSaveDepth = 0;

namespace {

constexpr uint8_t kReadWrite = 2;
// The program saves one screen at a time; deeper saves than this keep only their file.
constexpr int kMemoryCopies = 4;

struct SavedScreen {
  std::array<uint8_t, pc::kTextPageBytes> cells{};
  bool file_made = false;   // the create gave a file of our own
  bool file_whole = false;  // and it took all 4000 bytes without an error
};

struct {
  std::array<SavedScreen, kMemoryCopies> saved{};
} state = {};

std::string FileName(int16_t depth) { return "KVX$SV." + std::to_string(depth); }

SavedScreen* MemoryCopy(int16_t depth) {
  if (depth < 1 || depth > kMemoryCopies) return nullptr;
  return &state.saved[static_cast<size_t>(depth - 1)];
}

}  // namespace

void InitScreenStack() {
  ScreenSaveDepth = 0;
  state = {};
}

void PushScreen() {
  ++ScreenSaveDepth;
  const std::string name = FileName(ScreenSaveDepth);
  SavedScreen* copy = MemoryCopy(ScreenSaveDepth);
  if (copy != nullptr) std::memcpy(copy->cells.data(), pc::TextPage(), pc::kTextPageBytes);

  const int handle = pc::DosCreate(name.c_str());
  const int32_t written = pc::DosWrite(handle, pc::TextPage(), pc::kTextPageBytes);
  // A failed step leaves its error pending and stops every later file call, so
  // read it here: a file that opened must still be closed.
  const bool whole = pc::FileError() == 0 && written == pc::kTextPageBytes;
  if (handle >= 0) pc::DosClose(handle);
  const bool closed = pc::FileError() == 0;
  if (copy != nullptr) {
    copy->file_made = handle >= 0;
    copy->file_whole = whole && closed;
  }
}

void PopScreen() {
  const std::string name = FileName(ScreenSaveDepth);
  SavedScreen* copy = MemoryCopy(ScreenSaveDepth);

  bool whole = false;
  // What stood under the name when the save could not make its file is not
  // ours: it is neither read nor deleted.
  if (copy == nullptr || copy->file_made) {
    const int handle = pc::DosOpen(name.c_str(), kReadWrite);
    const int32_t got = pc::DosRead(handle, pc::TextPage(), pc::kTextPageBytes);
    whole = pc::FileError() == 0 && got == pc::kTextPageBytes;
    // The open takes only a regular file and never follows a link, so a link
    // swapped in since the save is refused here and stays.
    if (handle >= 0) {
      pc::DosClose(handle);
      pc::FileError();
      pc::DosDelete(name.c_str());
      pc::FileError();  // a file that will not go is emptied and reused by the next save
    }
  }
  if (copy != nullptr && !(copy->file_whole && whole)) CopyToTextPage(copy->cells.data());
  --ScreenSaveDepth;
}
