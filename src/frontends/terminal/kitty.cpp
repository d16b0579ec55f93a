// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/kitty.h"

#include <zlib.h>

namespace {

// The protocol takes at most this many base64 bytes a chunk.
constexpr size_t kChunkBytes = 4096;

std::string Base64(const uint8_t* data, size_t size) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    const uint32_t a = data[i], b = i + 1 < size ? data[i + 1] : 0, c = i + 2 < size ? data[i + 2] : 0;
    const uint32_t triple = a << 16 | b << 8 | c;
    out += kDigits[triple >> 18 & 63];
    out += kDigits[triple >> 12 & 63];
    out += i + 1 < size ? kDigits[triple >> 6 & 63] : '=';
    out += i + 2 < size ? kDigits[triple & 63] : '=';
  }
  return out;
}

}  // namespace

void EncodeKittyImage(uint32_t id, int width, int height, const std::vector<uint8_t>& rgb, int columns, int rows,
                      std::string& out) {
  uLongf packed_size = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<uint8_t> packed(packed_size);
  const bool compressed = compress2(packed.data(), &packed_size, rgb.data(), static_cast<uLong>(rgb.size()), 1) == Z_OK;
  const std::string data = compressed ? Base64(packed.data(), packed_size) : Base64(rgb.data(), rgb.size());
  const std::string keys = "a=T,f=24,q=2,C=1,i=" + std::to_string(id) + ",p=1,s=" + std::to_string(width) +
                           ",v=" + std::to_string(height) + ",c=" + std::to_string(columns) +
                           ",r=" + std::to_string(rows) + (compressed ? ",o=z" : "");
  for (size_t at = 0; at < data.size() || at == 0; at += kChunkBytes) {
    const bool last = at + kChunkBytes >= data.size();
    out += "\x1b_G";
    if (at == 0) out += keys + ",";
    out += last ? "m=0" : "m=1";
    if (at != 0) out += ",q=2";
    out += ";";
    out += data.substr(at, kChunkBytes);
    out += "\x1b\\";
    if (data.empty()) break;
  }
}
