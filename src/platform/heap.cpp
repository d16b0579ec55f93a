// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* The run time's heap (GetMem/FreeMem): blocks for the program, up to a capacity
 * that a test may lower to make the heap run out.
 */
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/machine.h"

namespace pc {
namespace {

struct {
  uint64_t limit_bytes = std::numeric_limits<uint32_t>::max();
  uint64_t in_use_bytes = 0;
} state = {};

}  // namespace

namespace internal {

void ResetHeap() { state = {}; }

}  // namespace internal

void SetHeapLimit(uint32_t bytes) { state.limit_bytes = bytes; }

void* GetMem(uint32_t bytes) {
  if (state.in_use_bytes + bytes > state.limit_bytes) return nullptr;
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block != nullptr) state.in_use_bytes += bytes;
  return block;
}

void FreeMem(void* block, uint32_t bytes) {
  if (block == nullptr) return;
  std::free(block);
  state.in_use_bytes -= std::min<uint64_t>(bytes, state.in_use_bytes);
}

}  // namespace pc
