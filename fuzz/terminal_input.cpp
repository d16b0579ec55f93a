// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The terminal's keyboard decoder on any bytes, fed in pieces with the escape
// and compose timeouts passing between some of them (chosen by the input):
// no key but one a PC keyboard gives, at most two keys a byte, and nothing
// held once the timeouts have passed at the end.
#include <vector>

#include "frontends/terminal/input.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  InputDecoder decoder;
  std::vector<pc::Key> keys;
  size_t fed = 0;
  while (in.size > 0) {
    // A piece: its length and whether the timeouts pass after it.
    const uint8_t control = in.Take<uint8_t>();
    const size_t length = control & 0x3F;
    const size_t n = length < in.size ? length : in.size;
    DecodeBytes(decoder, in.data, n, keys);
    in.data += n;
    in.size -= n;
    fed += n;
    if ((control & 0x40) != 0) DecodeTimeout(decoder, keys);
    if ((control & 0x80) != 0) ComposeTimeout(decoder, keys);
    FUZZ_CHECK(keys.size() <= 2 * fed + 2);
  }
  DecodeTimeout(decoder, keys);
  ComposeTimeout(decoder, keys);
  FUZZ_CHECK(!DecodePending(decoder));
  FUZZ_CHECK(!ComposePending(decoder));
  FUZZ_CHECK(decoder.primary_answers >= 0);
  for (const pc::Key key : keys) FUZZ_CHECK(key.character != 0 || key.scan != 0);  // no empty key
  // The decoder takes the next key at once, whatever came before.
  std::vector<pc::Key> next;
  DecodeByte(decoder, 'a', next);
  FUZZ_CHECK(next.size() == 1 && next[0].character == 'a');
  return 0;
}
