// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The terminal's keyboard: bytes from a raw terminal (escape sequences of
// xterm, VT220, rxvt, kitty's CSI u and the Linux console, UTF-8 text, control characters)
// turned into the (character, scan code) pairs a PC keyboard gives. A pure state
// machine: the caller feeds bytes and tells it when the escape timeout passed.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/pc.h"
#include "platform/scan_codes.h"
#include "text/utf8.h"

struct InputDecoder {
  enum class State : uint8_t { kGround, kEscape, kCsi, kSs3, kLinuxFunction, kSkip, kUtf8, kString, kStringEscape };
  static constexpr int kMaxParameterBytes = 16;
  State state = State::kGround;
  uint8_t parameters[kMaxParameterBytes] = {};  // CSI/SS3 parameter bytes so far
  int parameter_count = 0;
  uint8_t introducer = 0;  // of a control string (a terminal's late answer) being skipped
  Utf8Decoder utf8;  // the character under way
  // Alt + numeric-keypad digits as kitty reports them (CSI 57399..57408 ; 3 u):
  // the code so far, modulo 256, as the BIOS keeps it until Alt is let go.
  int compose_digits = 0;
  int compose_code = 0;
  int primary_answers = 0;  // the terminal's primary device attributes seen (CSI ? ... c)
};

// How long a lone Escape waits for the rest of a sequence before it counts as
// the Escape key. Sequences arrive in one burst; a person does not type that fast.
constexpr uint64_t kEscapeTimeoutUs = 50000;

// A terminal says nothing of Alt being let go: an Alt + keypad code is given
// after its third digit, before the next other key, or this long after its last digit.
constexpr uint64_t kComposeTimeoutUs = 1000000;

// Ctrl+Z (0x1A, or CSI 122;5u): the host's suspend key, never the magazine's.
constexpr pc::Key kSuspendKey = pc::CtrlLetterKey('z');

// Feeds one byte; appends the keys it completes (none, one or two) to `keys`.
void DecodeByte(InputDecoder& decoder, uint8_t byte, std::vector<pc::Key>& keys);
void DecodeBytes(InputDecoder& decoder, const uint8_t* bytes, size_t count, std::vector<pc::Key>& keys);
// How long after the probe a late answer is still awaited: while it is, a
// sequence under way waits for its next byte however long that takes (a slow
// terminal's answer is dropped whole, never taken for keys), until the
// primary attributes, which come last, have come.
constexpr uint64_t kAnswerDeadlineUs = 10000000;

// No byte came for kEscapeTimeoutUs: a pending Escape becomes the Escape key
// (ESC [ and ESC O become Alt+[ and Alt+O); an unfinished sequence is dropped.
void DecodeTimeout(InputDecoder& decoder, std::vector<pc::Key>& keys);
// True while bytes of an unfinished sequence or character are held.
bool DecodePending(const InputDecoder& decoder);
// An Alt + keypad code under way; ComposeTimeout gives it (when not 0) and ends it.
bool ComposePending(const InputDecoder& decoder);
void ComposeTimeout(InputDecoder& decoder, std::vector<pc::Key>& keys);
