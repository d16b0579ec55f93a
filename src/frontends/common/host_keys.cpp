// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/common/host_keys.h"

#include <algorithm>

#include "frontends/common/option_table.h"
#include "platform/scan_codes.h"

namespace {

// As the BIOS gives them: character 0 and the scan code. Ctrl+F5 takes PC
// emulators' screenshots; the volume keys are those of a keyboard's media
// keys (F10 mute, F11 down, F12 up), held with Ctrl as emulators hold theirs.
constexpr struct {
  HostKey key;
  uint8_t scan;
  const char* name;
  const char* meaning;
} kHostKeys[] = {
    {HostKey::kScreenshot, pc::ScansOf(pc::KeyCap::kF5).ctrl, "Ctrl+F5",
     "a screenshot (PNG) into the pictures folder, else the current one"},
    {HostKey::kMute, pc::ScansOf(pc::KeyCap::kF10).ctrl, "Ctrl+F10", "sound off and on"},
    {HostKey::kVolumeDown, pc::ScansOf(pc::KeyCap::kF11).ctrl, "Ctrl+F11", "volume down"},
    {HostKey::kVolumeUp, pc::ScansOf(pc::KeyCap::kF12).ctrl, "Ctrl+F12", "volume up"},
};

}  // namespace

std::optional<HostKey> HostKeyFor(pc::Key key) {
  if (key.character != 0) return std::nullopt;
  for (const auto& k : kHostKeys) {
    if (k.scan == key.scan) return k.key;
  }
  return std::nullopt;
}

std::vector<HostKey> TakeHostKeys(std::vector<pc::Key>& keys) {
  std::vector<HostKey> taken;
  std::erase_if(keys, [&](pc::Key key) {
    const std::optional<HostKey> host_key = HostKeyFor(key);
    if (host_key) taken.push_back(*host_key);
    return host_key.has_value();
  });
  return taken;
}

std::string HostKeysHelp() {
  std::string text;
  for (const auto& k : kHostKeys) text += HelpLine(k.name, k.meaning);
  return text;
}
