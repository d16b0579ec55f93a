// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Key names for the keys a script (and so a keyboard) can give.
#include "services/key_names.h"

#include "frontends/common/pc_keys.h"
#include "services/console.h"
#include "test_host.h"

namespace {

// Each name goes through KeysForName into the keyboard buffer and comes back out through
// ReadKeyName, so both directions are checked against each other.
class KeyNamesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    InitConsole();
    // With break checking off, the CTRLBREAK case can be read back as character 3.
    SetCtrlBreakCheck(false);
  }
  // ASSERT_TRUE needs a function returning void, so pressing is kept apart from NameOf; a failed
  // lookup leaves only this function.
  static void Press(const std::string& script_name) {
    const std::optional<std::vector<pc::Key>> keys = KeysForName(script_name);
    ASSERT_TRUE(keys.has_value()) << script_name;
    for (size_t i = 0; i < keys->size(); ++i) pc::PushKey((*keys)[i]);
  }
  // Reads a single name, so it suits script names that give one key; a second key would still be
  // waiting afterwards.
  static KeyName NameOf(const std::string& script_name) {
    Press(script_name);
    return ReadKeyName();
  }
};

TEST_F(KeyNamesTest, EveryKeyGivesItsName) {
  struct Case { const char* key; KeyName name; };
  // An empty name means the key is taken but has no name.
  const Case cases[] = {
      {"ENTER", "\r"},      {"ESC", "\x1B"},         {"BKSP", "\b"},       {"TAB", "\t"},
      {"SPACE", " "},       {"ALT255", "\xFF"},      {"CHAR:97", "a"},     {"CHAR:65", "A"},
      {"CHAR:130", "\x82"}, {"CTRLBREAK", "\x03"},   {"UP", "UP"},         {"DOWN", "DOWN"},
      {"LEFT", "LEFT"},     {"RIGHT", "RIGHT"},      {"HOME", "HOME"},     {"END", "END"},
      {"PGUP", "PGUP"},     {"PGDN", "PGDN"},        {"F1", "F1"},         {"F10", "F10"},
      {"INS", ""},          {"DEL", ""},             {"SHIFTTAB", ""},     {"CTRL2", ""},
      {"F11", ""},          {"SCAN:115", ""},        {"SCAN:30", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameOf(c.key), c.name) << c.key;
    // An empty buffer gives an empty name too, so the name alone can't prove that the key was
    // taken.
    EXPECT_FALSE(KeyWaiting()) << c.key << ": both bytes of the key are consumed";
  }
}

TEST_F(KeyNamesTest, EmptyBufferGivesEmptyNameAndTwoKeysComeOneAtATime) {
  EXPECT_EQ(ReadKeyName(), "");
  EXPECT_TRUE(host.trace.empty());  // nothing was taken
  Press("DOWN");
  pc::PushKey(KeyForCharacter('q'));
  EXPECT_EQ(ReadKeyName(), "DOWN");
  EXPECT_EQ(ReadKeyName(), "q");
  EXPECT_EQ(ReadKeyName(), "");
}

// The BIOS ring has 16 words and keeps one free: 15 keys, wherever its head stands.
TEST_F(KeyNamesTest, AFullBufferHoldsFifteenKeysAndDropsTheNextOneWithATrace) {
  const auto push = [](const std::string& letters) {
    for (char c : letters) pc::PushKey(KeyForCharacter(static_cast<uint8_t>(c)));
  };
  // Sixteen letters for fifteen places: 'a' to 'o' stay.
  push("abcdefghijklmnop");
  EXPECT_EQ(host.Count("key-dropped 112 25"), 1);  // 'p', the sixteenth
  std::string got;
  for (int i = 0; i < 5; ++i) got += ReadKeyName();
  EXPECT_EQ(got, "abcde");
  // Five reads left ten keys, 'f' to 'o'; 'q' to 'u' bring them back to fifteen.
  push("qrstuv");  // the ring wraps; five fit again
  EXPECT_EQ(host.Count("key-dropped 118 47"), 1);  // 'v'
  got.clear();
  while (KeyWaiting()) got += ReadKeyName();
  // A full ring loses the newest key, not the oldest: 'p' and 'v' are absent and the rest keep
  // their order.
  EXPECT_EQ(got, "fghijklmnoqrstu");
}

}  // namespace
