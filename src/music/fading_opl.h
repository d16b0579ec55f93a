// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* The register proxy between the HSC player and the FM chip. Every register
 * write goes on to the chip; on the way, the proxy keeps the last total level
 * of each of the 18 operators (40h-55h), the connection of each voice (C0h-C8h)
 * and the rhythm register (BDh), so that it can turn down every operator that is
 * heard (the carrier, and in additive mode the modulator too) by a number of
 * the chip's attenuation steps (0.75 dB each) without the player knowing.
 * Modulators of FM voices shape the timbre and are left as they are.
 */
#pragma once
#include <adplug/opl.h>

#include <array>
#include <cstddef>
#include <cstdint>

class FadingOpl : public Copl {
 public:
  // Where the writes go: a register and its value.
  using Sink = void (*)(uint8_t reg, uint8_t value);
  static constexpr int kQuietestLevel = 63;

  explicit FadingOpl(Sink sink) : sink_(sink) {}

  void write(int reg, int val) override;
  // Clears every register of the chip, as the player expects when it starts.
  void init() override;

  // Steps of attenuation added to every heard operator, 0 to 63; the levels are
  // sent again at once.
  void SetAttenuation(int steps);
  int Attenuation() const { return attenuation_steps_; }
  // Keys all nine voices off, ends their release at once and turns every
  // operator down to its quietest level.
  void Silence();

  // For the tests: the total level last sent to the chip for operator 0..17
  // (the player's own value plus the attenuation, where the operator is heard).
  uint8_t SentLevel(int op) const { return sent_level_[static_cast<std::size_t>(op)] & 0x3F; }
  // Whether operator 0..17 is heard (a carrier, an additive modulator, or a
  // drum of rhythm mode).
  bool Heard(int op) const;

 private:
  void SendLevel(int op);
  void Send(uint8_t reg, uint8_t value) { sink_(reg, value); }

  Sink sink_;
  int attenuation_steps_ = 0;
  std::array<uint8_t, 18> level_{};       // as the player wrote it (KSL and TL)
  std::array<uint8_t, 18> sent_level_{};  // as the chip has it (KSL and TL)
  std::array<uint8_t, 9> connection_{};
  std::array<uint8_t, 9> key_{};          // B0h-B8h: key on, block, F-number high bits
  std::array<uint8_t, 18> sustain_release_{};  // 80h-95h
  uint8_t rhythm_ = 0;
};
