// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/web/flash.h"

#include <algorithm>

std::array<uint8_t, 768> SoftenFlash(const std::array<uint8_t, 768>& dac) {
  // A fade toward white makes each component c + (63 - c) * t: the darkest is
  // 63 * t when the palette holds a black. Taking (63 - level) * t off every
  // component leaves c * (1 - t) + level * t: the same fade, toward the grey.
  const int lift = *std::min_element(dac.begin(), dac.end());
  const int lower = (63 - kSoftFlashLevel) * lift;
  std::array<uint8_t, 768> shown{};
  for (size_t i = 0; i < dac.size(); ++i) {
    shown[i] = static_cast<uint8_t>(std::max(0, (dac[i] * 63 - lower + 31) / 63));
  }
  return shown;
}
