// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The host keys: which presses they are on the window's keyboard and in a
// terminal, taken out before the BIOS buffer, and what the volume keys do.
#include "frontends/common/host_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "frontends/common/audio_out.h"
#include "frontends/common/keyboard.h"
#include "frontends/common/volume_key.h"
#include "frontends/terminal/input.h"
#include "frontends/terminal/title_note.h"

namespace {

// The volume lives in audio_out for the whole process: each test starts from 100 %.
class HostKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Level and mute are separate settings, so both are put back. Running this after each test as
  // well leaves 100 % and unmuted for whatever runs next in the process.
  static void Reset() {
    SetAudioVolumePercent(100);
    SetAudioMuted(false);
  }
};

// Sends one press through a fresh keyboard state at time 0 and classifies the translated key, not
// the raw position. An empty result means either that the press did not give exactly one key or
// that its key is not a host key.
std::optional<HostKey> FromWindow(uint16_t position, KeyModifiers modifiers) {
  KeyboardState state;
  KeyPress press;
  press.position = position;
  press.modifiers = modifiers;
  const KeyAction action = PressKey(state, press, 0);
  if (action.keys.size() != 1) return std::nullopt;
  return HostKeyFor(action.keys[0]);
}

// The bytes must decode to exactly one key: a sequence that falls apart into several gives an
// empty result, even if one of them were a host key. The new decoder carries nothing over from an
// earlier case.
std::optional<HostKey> FromTerminal(const char* bytes) {
  InputDecoder decoder;
  std::vector<pc::Key> keys;
  DecodeBytes(decoder, reinterpret_cast<const uint8_t*>(bytes), std::strlen(bytes), keys);
  if (keys.size() != 1) return std::nullopt;
  return HostKeyFor(keys[0]);
}

TEST_F(HostKeysTest, CtrlF5AndCtrlF10ToF12AreHostKeysOnBothKeyboardsAndNothingElseIs) {
  KeyModifiers ctrl, shift, alt, none;
  ctrl.ctrl = true;
  shift.shift = true;
  alt.alt = true;
  // Function key positions follow one another from F1, so F10 is nine further on and the F5 below
  // is four.
  const uint16_t f10 = hid::kF1 + 9;
  struct Case {
    const char* what;
    std::optional<HostKey> got, want;
  };
  // In the xterm sequences the number after the semicolon is 1 plus Shift 1, Alt 2 and Ctrl 4: 5
  // is Ctrl, 2 is Shift, 7 is Ctrl with Alt. The rxvt form marks Ctrl by ending in ^ instead of ~.
  const Case cases[] = {
      {"window Ctrl+F5", FromWindow(hid::kF1 + 4, ctrl), HostKey::kScreenshot},
      {"window Ctrl+F10", FromWindow(f10, ctrl), HostKey::kMute},
      {"window Ctrl+F11", FromWindow(hid::kF11, ctrl), HostKey::kVolumeDown},
      {"window Ctrl+F12", FromWindow(hid::kF12, ctrl), HostKey::kVolumeUp},
      {"window F10", FromWindow(f10, none), std::nullopt},
      {"window Shift+F11", FromWindow(hid::kF11, shift), std::nullopt},
      {"window Alt+F12", FromWindow(hid::kF12, alt), std::nullopt},
      {"window Ctrl+F9", FromWindow(hid::kF1 + 8, ctrl), std::nullopt},
      {"window Ctrl+Up", FromWindow(hid::kUp, ctrl), std::nullopt},
      {"xterm Ctrl+F5", FromTerminal("\x1b[15;5~"), HostKey::kScreenshot},
      {"xterm Ctrl+F10", FromTerminal("\x1b[21;5~"), HostKey::kMute},
      {"xterm Ctrl+F11", FromTerminal("\x1b[23;5~"), HostKey::kVolumeDown},
      {"xterm Ctrl+F12", FromTerminal("\x1b[24;5~"), HostKey::kVolumeUp},
      {"rxvt Ctrl+F12", FromTerminal("\x1b[24^"), HostKey::kVolumeUp},
      {"xterm F11", FromTerminal("\x1b[23~"), std::nullopt},
      {"xterm Shift+F12", FromTerminal("\x1b[24;2~"), std::nullopt},
      {"xterm Ctrl+Alt+F11", FromTerminal("\x1b[23;7~"), std::nullopt},
      {"the letter g", FromTerminal("g"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(HostKeysTest, TakingThemKeepsTheOtherKeysInOrder) {
  // Each pair is a character and a scan code. 0x48 also has character 0 but must stay, so the scan
  // code has to decide, not the zero alone.
  std::vector<pc::Key> keys = {{0, 0x89}, {'a', 0x1E}, {0, 0x8A}, {0, 0x48}, {0, 0x67}, {13, 0x1C}, {0, 0x62}};
  const std::vector<HostKey> taken = TakeHostKeys(keys);
  EXPECT_EQ(taken, (std::vector<HostKey>{HostKey::kVolumeDown, HostKey::kVolumeUp, HostKey::kMute,
                                         HostKey::kScreenshot}));
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].character, 'a');
  EXPECT_EQ(keys[1].scan, 0x48);
  EXPECT_EQ(keys[2].character, 13);
  for (const char* name : {"Ctrl+F5", "Ctrl+F10", "Ctrl+F11", "Ctrl+F12"}) {
    EXPECT_NE(HostKeysHelp().find(name), std::string::npos) << name;
  }
}

TEST_F(HostKeysTest, VolumeStepsByTenBetweenTheLimitsAndAVolumeKeyEndsAMute) {
  EXPECT_EQ(RunVolumeKey(HostKey::kVolumeUp), "volume 100 %");
  // Nine steps from 100 leave 10; the checked tenth reaches 0 and the one after it must stay
  // there.
  for (int i = 0; i < 9; ++i) RunVolumeKey(HostKey::kVolumeDown);
  EXPECT_EQ(RunVolumeKey(HostKey::kVolumeDown), "volume 0 %");
  EXPECT_EQ(RunVolumeKey(HostKey::kVolumeDown), "volume 0 %");
  EXPECT_EQ(AudioVolumePercent(), 0);
  EXPECT_EQ(RunVolumeKey(HostKey::kVolumeUp), "volume 10 %");
  EXPECT_EQ(RunVolumeKey(HostKey::kMute), "sound muted");
  EXPECT_TRUE(AudioMuted());
  EXPECT_EQ(AudioVolumePercent(), 10) << "the mute keeps the level";
  EXPECT_EQ(RunVolumeKey(HostKey::kMute), "volume 10 %");
  // Muted again at 10 %, so the next volume key has to lift the mute and still step from the kept
  // level, to 20 %.
  RunVolumeKey(HostKey::kMute);
  EXPECT_EQ(RunVolumeKey(HostKey::kVolumeUp), "volume 20 %");
  EXPECT_FALSE(AudioMuted());
}

TEST_F(HostKeysTest, TheTerminalShowsTheOutcomeInItsTitleAndGivesItsOwnTitleBack) {
  TitleNote note;
  // The terminal's own title saved, then ours with the volume.
  EXPECT_EQ(ShowTitleNote(note, RunVolumeKey(HostKey::kVolumeDown), 1000),
            "\x1b[22;2t\x1b]2;Glimmervoxhaven Issue #2 - volume 90 %\x07");
  // A second key within the moment saves nothing again and lengthens the moment.
  EXPECT_EQ(ShowTitleNote(note, RunVolumeKey(HostKey::kVolumeDown), 500000),
            "\x1b]2;Glimmervoxhaven Issue #2 - volume 80 %\x07");
  // The second note, shown at 500000, is still up here and is over by 2500000. Only then is the
  // saved title popped, once, to match the single save.
  EXPECT_EQ(EndTitleNote(note, 2000999), "");
  EXPECT_EQ(EndTitleNote(note, 2500000), "\x1b]2;Glimmervoxhaven Issue #2\x07\x1b[23;2t");
  // With the latest possible time no deadline can still lie ahead, so an empty answer means that
  // nothing is pending.
  EXPECT_EQ(EndTitleNote(note, UINT64_MAX), "") << "given back once";
}

}  // namespace
