// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "services/key_names.h"

#include <cstdint>

#include "services/console.h"

namespace {

// Turns one waiting key press into a name, reading a second byte from the console when the first
// is 0 and looking that scan code up in a table.
struct ExtendedKeyName {
  uint8_t scan;
  const char* name;
};

constexpr ExtendedKeyName ExtendedKeyNames[] = {
    {0x48, "UP"},   {0x50, "DOWN"}, {0x4B, "LEFT"}, {0x4D, "RIGHT"}, {0x47, "HOME"}, {0x4F, "END"},
    {0x49, "PGUP"}, {0x51, "PGDN"}, {0x3B, "F1"},   {0x3C, "F2"},    {0x3D, "F3"},   {0x3E, "F4"},
    {0x3F, "F5"},   {0x40, "F6"},   {0x41, "F7"},   {0x42, "F8"},    {0x43, "F9"},   {0x44, "F10"},
};

}  // namespace

KeyName ReadKeyName() {
  // ReadKeyByte would wait for a key, so an empty queue must return first.
  if (!KeyWaiting()) return {};
  const uint8_t character = ReadKeyByte();
  if (character != 0) return KeyName(1, static_cast<char>(character));
  const uint8_t scan = ReadKeyByte();
  for (const ExtendedKeyName& entry : ExtendedKeyNames) {
    if (entry.scan == scan) return entry.name;
  }
  // The unnamed key has been consumed.
  return {};
}
