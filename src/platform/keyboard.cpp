// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* The BIOS keyboard (int 16h): a buffer of 15 (character, scan code) pairs that
 * the front-end fills as the keyboard interrupt would. A key into a full buffer
 * is dropped. Function 01h peeks, function 00h waits and takes.
 */
#include <string>

#include "platform/machine.h"

namespace pc {
namespace {

using internal::M;

std::string KeyText(Key key) {
  return std::to_string(key.character) + " " + std::to_string(key.scan);
}

// Two empty asks in a row, with no retrace wait or pause between: the program
// waits for a key, and the front-end may let time pass until one comes.
void NoteEmptyAsk() {
  internal::Machine& m = M();
  if (m.keyboard_was_empty && m.host != nullptr) {
    const uint64_t now = internal::Now();
    m.host->WaitForKey(TickTimeUs(TicksSinceStart(now) + 1));
  }
  m.keyboard_was_empty = true;
}

}  // namespace

bool PushKey(Key key) {
  internal::Machine& m = M();
  if (m.key_count == internal::kKeyBufferKeys) {
    internal::Trace("key-dropped " + KeyText(key));
    return false;
  }
  m.keys[static_cast<size_t>((m.key_head + m.key_count) % internal::kKeyBufferSlots)] = key;
  ++m.key_count;
  return true;
}

bool KeyboardStatus(Key* next) {
  internal::Machine& m = M();
  m.last_op = internal::LastOp::kOther;
  if (m.host != nullptr) m.host->Poll();
  if (m.key_count == 0) {
    NoteEmptyAsk();
    if (m.key_count == 0) return false;
  }
  internal::BreakKeyboardStreak();
  if (next != nullptr) *next = m.keys[static_cast<size_t>(m.key_head)];
  return true;
}

Key KeyboardRead() {
  internal::Machine& m = M();
  while (!KeyboardStatus()) {
  }
  const Key key = m.keys[static_cast<size_t>(m.key_head)];
  m.key_head = (m.key_head + 1) % internal::kKeyBufferSlots;
  --m.key_count;
  internal::Trace("key " + KeyText(key));
  return key;
}

}  // namespace pc
