// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/record/lzw.h"

#include <array>

namespace {

constexpr int kLastCode = 4095;  // codes have at most 12 bits

// Codes, least significant bit first, packed into sub-blocks.
class CodeWriter {
 public:
  explicit CodeWriter(std::vector<uint8_t>& out) : out_(out) {}

  void Put(int code, int bits) {
    pending_ |= static_cast<uint32_t>(code) << pending_bits_;
    pending_bits_ += bits;
    while (pending_bits_ >= 8) {
      Byte(static_cast<uint8_t>(pending_));
      pending_ >>= 8;
      pending_bits_ -= 8;
    }
  }

  void End() {
    if (pending_bits_ > 0) Byte(static_cast<uint8_t>(pending_));
    if (block_size_ > 0) out_[block_start_] = static_cast<uint8_t>(block_size_);
    out_.push_back(0);  // the block terminator
  }

 private:
  void Byte(uint8_t value) {
    if (block_size_ == 0) {
      block_start_ = out_.size();
      out_.push_back(0);  // the sub-block's length, set when it is full or ends
    }
    out_.push_back(value);
    if (++block_size_ == 255) {
      out_[block_start_] = 255;
      block_size_ = 0;
    }
  }

  std::vector<uint8_t>& out_;
  size_t block_start_ = 0;
  int block_size_ = 0;
  uint32_t pending_ = 0;
  int pending_bits_ = 0;
};

// The dictionary: (prefix code, next index) to code, open addressing. A
// generation number per slot empties it at a clear code without wiping it.
class Dictionary {
 public:
  void Clear() { ++generation_; }

  // The code for `key`, or -1 with `slot` where it would go.
  int Find(uint32_t key, uint32_t& slot) const {
    slot = (key * 2654435761u) >> (32 - kBits);
    while (slots_[slot].generation == generation_) {
      if (slots_[slot].key == key) return slots_[slot].code;
      slot = (slot + 1) & (kSlots - 1);
    }
    return -1;
  }

  void Add(uint32_t slot, uint32_t key, int code) {
    slots_[slot] = {key, generation_, static_cast<uint16_t>(code)};
  }

 private:
  static constexpr int kBits = 13;  // 8192 slots for at most 4096 codes
  static constexpr uint32_t kSlots = 1u << kBits;
  struct Slot {
    uint32_t key = 0;
    uint32_t generation = 0;
    uint16_t code = 0;
  };
  std::array<Slot, kSlots> slots_{};
  uint32_t generation_ = 1;
};

}  // namespace

void AppendLzw(const uint8_t* indices, const uint8_t* alternatives, size_t count, int min_bits,
               std::vector<uint8_t>& out) {
  out.push_back(static_cast<uint8_t>(min_bits));
  CodeWriter writer(out);
  static thread_local Dictionary dictionary;
  dictionary.Clear();
  const int clear = 1 << min_bits;
  const int end = clear + 1;
  int bits = min_bits + 1;
  int last = end;  // the highest code given
  writer.Put(clear, bits);
  if (count > 0) {
    int prefix = indices[0];
    for (size_t i = 1; i < count; ++i) {
      const uint32_t key = static_cast<uint32_t>(prefix) << 8 | indices[i];
      uint32_t slot = 0;
      const int code = dictionary.Find(key, slot);
      if (code >= 0) {
        prefix = code;
        continue;
      }
      if (alternatives != nullptr && alternatives[i] != indices[i]) {
        uint32_t other_slot = 0;
        const int other = dictionary.Find(static_cast<uint32_t>(prefix) << 8 | alternatives[i], other_slot);
        if (other >= 0) {
          prefix = other;
          continue;
        }
      }
      writer.Put(prefix, bits);
      dictionary.Add(slot, key, ++last);
      // The decoder, a code behind, widens when its table reaches this size.
      if (last >= (1 << bits) && bits < 12) ++bits;
      if (last == kLastCode) {
        writer.Put(clear, bits);
        dictionary.Clear();
        bits = min_bits + 1;
        last = end;
      }
      prefix = indices[i];
    }
    writer.Put(prefix, bits);
  }
  writer.Put(end, bits);
  writer.End();
}
