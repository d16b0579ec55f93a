// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/headless/record/gif.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "frontends/headless/record/lzw.h"
#include "platform/host.h"

namespace {

constexpr int kTransparentGlobal = 255;
// A picture shown for at most 4/100 s (a step of a fade) with more colours than
// a palette holds gets at most 63 of them, and a table of 64 (the smaller codes
// make it a quarter smaller): nobody sees the difference in that time, and it
// is written again, exactly, with the next picture.
constexpr size_t kBriefColours = 63;
constexpr int kBriefCs = 4;
constexpr uint32_t kNotWritten = 0xFF000000;  // matches no picture's pixel (0x00RRGGBB)
constexpr int kLongestDelayCs = 65535;  // a delay has 16 bits
// Browsers play delays under 2/100 s as 1/10 s: a picture closer than that to
// the one before takes its place.
constexpr int kShortestDelayCs = 2;
constexpr size_t kPaletteAt = 13;  // the global palette follows the 6-byte signature and 7-byte screen descriptor

void Put16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutColour(std::vector<uint8_t>& out, uint32_t colour) {
  out.push_back(static_cast<uint8_t>(colour >> 16));
  out.push_back(static_cast<uint8_t>(colour >> 8));
  out.push_back(static_cast<uint8_t>(colour));
}

// Retrace n starts at n / 70.086 s: in 1/100 s, rounded.
int64_t Centiseconds(int64_t frame) {
  constexpr int64_t kRate = static_cast<int64_t>(pc::kRetraceMilliHz);
  return (frame * 100000 + kRate / 2) / kRate;
}

int Distance(uint32_t a, uint32_t b) {
  const int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
  const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

// The smallest power of two, at least 4, that holds `entries`.
int TableBits(size_t entries) {
  int bits = 2;
  while ((size_t{1} << bits) < entries) ++bits;
  return bits;
}

}  // namespace

RecordGif::RecordGif(RecordFile& file, int width, int height)
    : file_(file),
      width_(width),
      height_(height),
      written_(static_cast<size_t>(width) * static_cast<size_t>(height), 0),
      pending_(written_.size(), 0) {}

bool RecordGif::Start() {
  std::vector<uint8_t> header = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(header, width_);
  Put16(header, height_);
  header.push_back(0xF7);  // a global palette of 256 entries, 8 bits a primary
  header.push_back(0);     // background: entry 0
  header.push_back(0);     // square pixels
  header.resize(header.size() + 3 * 256, 0);  // the palette, written at the end
  const uint8_t loop[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
  header.insert(header.end(), std::begin(loop), std::end(loop));
  written_bytes_ = header.size();
  return file_.Append(header.data(), header.size());
}

bool RecordGif::Add(const uint32_t* pixels, int64_t frame) {
  const int64_t at_cs = Centiseconds(frame);
  if (has_pending_ && at_cs - pending_cs_ >= kShortestDelayCs) {
    if (!Flush(static_cast<int>(std::min<int64_t>(at_cs - pending_cs_, std::numeric_limits<int>::max())))) {
      return false;
    }
  }
  if (!has_pending_) pending_cs_ = at_cs;
  std::memcpy(pending_.data(), pixels, pending_.size() * sizeof(uint32_t));
  has_pending_ = true;
  return true;
}

bool RecordGif::Finish(int64_t end) {
  if (has_pending_) {
    const int64_t delay = std::max<int64_t>(kShortestDelayCs, Centiseconds(end) - pending_cs_);
    if (!Flush(static_cast<int>(std::min<int64_t>(delay, std::numeric_limits<int>::max())))) return false;
  }
  const uint8_t trailer = 0x3B;
  if (!file_.Append(&trailer, 1)) return false;
  std::vector<uint8_t> palette;
  for (const uint32_t colour : global_) PutColour(palette, colour);
  palette.resize(3 * 256, 0);
  return file_.WriteAt(kPaletteAt, palette.data(), palette.size());
}

bool RecordGif::ChangedRect(Rect& rect) const {
  const auto row = [this](const std::vector<uint32_t>& image, int y) {
    return image.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  };
  const size_t row_bytes = static_cast<size_t>(width_) * sizeof(uint32_t);
  int top = 0;
  while (top < height_ && std::memcmp(row(pending_, top), row(written_, top), row_bytes) == 0) ++top;
  if (top == height_) return false;
  int bottom = height_ - 1;
  while (std::memcmp(row(pending_, bottom), row(written_, bottom), row_bytes) == 0) --bottom;
  int left = width_, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const uint32_t* now = row(pending_, y);
    const uint32_t* was = row(written_, y);
    for (int x = 0; x < left; ++x) {
      if (now[x] != was[x]) {
        left = x;
        break;
      }
    }
    for (int x = width_ - 1; x > right; --x) {
      if (now[x] != was[x]) {
        right = x;
        break;
      }
    }
  }
  rect = {left, top, right - left + 1, bottom - top + 1};
  return true;
}

void RecordGif::Index(const Rect& rect, bool brief, std::vector<uint8_t>& indices, std::vector<uint8_t>& alternatives,
                      std::vector<uint32_t>& local, int& transparent) {
  // The colours the changed pixels take, and how often.
  std::unordered_map<uint32_t, uint32_t> uses;
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const size_t base = static_cast<size_t>(y) * static_cast<size_t>(width_);
    for (int x = rect.left; x < rect.left + rect.width; ++x) {
      const uint32_t colour = pending_[base + static_cast<size_t>(x)];
      if (first_ || colour != written_[base + static_cast<size_t>(x)]) ++uses[colour];
    }
  }
  size_t new_colours = 0;
  for (const auto& [colour, count] : uses) new_colours += global_index_.count(colour) == 0 ? 1 : 0;
  std::unordered_map<uint32_t, uint8_t> index;
  local.clear();
  if (global_.size() + new_colours <= kTransparentGlobal) {
    for (const auto& [colour, count] : uses) {
      if (global_index_.emplace(colour, static_cast<uint8_t>(global_.size())).second) global_.push_back(colour);
    }
    transparent = kTransparentGlobal;
  } else {
    // Its own palette: the commonest 255 colours (equal counts by colour, so
    // the same picture always gets the same palette), the rest to the nearest.
    std::vector<std::pair<uint32_t, uint32_t>> colours(uses.begin(), uses.end());
    std::sort(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
      return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    const size_t most = colours.size() > 255 && brief ? kBriefColours : 255;
    const size_t kept = std::min<size_t>(most, colours.size());
    for (size_t i = 0; i < kept; ++i) {
      index[colours[i].first] = static_cast<uint8_t>(i);
      local.push_back(colours[i].first);
    }
    for (size_t i = kept; i < colours.size(); ++i) {
      int best = std::numeric_limits<int>::max();
      for (size_t k = 0; k < kept; ++k) {
        const int d = Distance(colours[i].first, local[k]);
        if (d < best) {
          best = d;
          index[colours[i].first] = static_cast<uint8_t>(k);
        }
      }
    }
    transparent = static_cast<int>(kept);
  }
  const std::unordered_map<uint32_t, uint8_t>& lookup = local.empty() ? global_index_ : index;
  indices.resize(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height));
  alternatives.resize(indices.size());
  uint8_t* out = indices.data();
  uint8_t* other = alternatives.data();
  uint32_t last_colour = 0;
  uint8_t last_index = 0;
  bool have_last = false;
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const size_t base = static_cast<size_t>(y) * static_cast<size_t>(width_);
    for (int x = rect.left; x < rect.left + rect.width; ++x) {
      const size_t at = base + static_cast<size_t>(x);
      const uint32_t colour = pending_[at];
      if (!first_ && colour == written_[at]) {
        // Unchanged: transparent, or its own colour where the palette has it exactly.
        *out++ = static_cast<uint8_t>(transparent);
        const auto found = lookup.find(colour);
        const bool exact = found != lookup.end() && (local.empty() ? global_ : local)[found->second] == colour;
        *other++ = exact ? found->second : static_cast<uint8_t>(transparent);
        continue;
      }
      if (!have_last || colour != last_colour) {
        last_colour = colour;
        last_index = lookup.at(colour);
        have_last = true;
      }
      *out++ = last_index;
      *other++ = last_index;
      if (brief && local.size() == kBriefColours && local[last_index] != colour) approximate_.push_back(at);
    }
  }
}

bool RecordGif::WriteFrame(const Rect& rect, int delay_cs) {
  std::vector<uint8_t> indices, alternatives;
  std::vector<uint32_t> local;
  int transparent = kTransparentGlobal;
  Index(rect, delay_cs <= kBriefCs, indices, alternatives, local, transparent);
  out_.clear();
  // Graphic control: leave the frame in place, this index transparent, the delay.
  for (const uint8_t byte : {0x21, 0xF9, 4, 0x05}) out_.push_back(byte);
  const uint64_t delay_at = written_bytes_ + out_.size();
  Put16(out_, delay_cs);
  out_.push_back(static_cast<uint8_t>(transparent));
  out_.push_back(0);
  out_.push_back(0x2C);
  Put16(out_, rect.left);
  Put16(out_, rect.top);
  Put16(out_, rect.width);
  Put16(out_, rect.height);
  int bits = 8;
  if (local.empty()) {
    out_.push_back(0);
  } else {
    bits = TableBits(local.size() + 1);  // and the transparent entry
    out_.push_back(static_cast<uint8_t>(0x80 | (bits - 1)));
    for (const uint32_t colour : local) PutColour(out_, colour);
    out_.resize(out_.size() + 3 * ((size_t{1} << bits) - local.size()), 0);
  }
  AppendLzw(indices.data(), alternatives.data(), indices.size(), bits, out_);
  if (!file_.Append(out_.data(), out_.size())) return false;
  written_bytes_ += out_.size();
  last_delay_at_ = delay_at;
  last_delay_cs_ = delay_cs;
  ++frames_written_;
  return true;
}

bool RecordGif::Flush(int delay_cs) {
  has_pending_ = false;
  Rect rect{0, 0, width_, height_};
  if (!first_ && !ChangedRect(rect)) {
    // Nothing a player would see: the frame before lasts longer.
    if (last_delay_cs_ + delay_cs <= kLongestDelayCs) {
      last_delay_cs_ += delay_cs;
      uint8_t delay[2] = {static_cast<uint8_t>(last_delay_cs_ & 0xFF), static_cast<uint8_t>(last_delay_cs_ >> 8)};
      return file_.WriteAt(last_delay_at_, delay, 2);
    }
    rect = {0, 0, 1, 1};  // a transparent pixel, to carry the delay
  }
  // A delay past 16 bits goes on in transparent one-pixel frames.
  const int first_delay = std::min(delay_cs, kLongestDelayCs);
  if (!WriteFrame(rect, first_delay)) return false;
  first_ = false;
  // Told apart from the next picture exactly: a colour written as its nearest
  // is not written again, but for a brief picture's, which the next one
  // writes exactly.
  written_ = pending_;
  for (const size_t at : approximate_) written_[at] = kNotWritten;
  approximate_.clear();
  for (int rest = delay_cs - first_delay; rest > 0; rest -= kLongestDelayCs) {
    if (!WriteFrame({0, 0, 1, 1}, std::min(rest, kLongestDelayCs))) return false;
  }
  return true;
}
