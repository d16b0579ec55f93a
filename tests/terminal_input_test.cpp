// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/input.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "frontends/common/pc_keys.h"
#include "frontends/terminal/probe.h"
#include "show_keys.h"

namespace {

using Keys = std::vector<pc::Key>;

// Feeds the bytes in one go, then lets the escape timeout pass.
Keys Decode(const std::string& bytes, bool timeout = true) {
  InputDecoder decoder;
  Keys keys;
  DecodeBytes(decoder, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), keys);
  if (timeout) DecodeTimeout(decoder, keys);
  return keys;
}

constexpr pc::Key kUp{0, 0x48}, kDown{0, 0x50}, kLeft{0, 0x4B}, kRight{0, 0x4D};
constexpr pc::Key kHome{0, 0x47}, kEnd{0, 0x4F}, kPgUp{0, 0x49}, kPgDn{0, 0x51};
constexpr pc::Key kIns{0, 0x52}, kDel{0, 0x53}, kEscape{27, 0x01};
pc::Key F(int n) { return {0, static_cast<uint8_t>(0x3A + n)}; }

struct Case {
  const char* bytes;
  Keys keys;
};

TEST(TerminalInput, TheKeySequencesOfCommonTerminalsGiveThePcsExtendedKeys) {
  const Case cases[] = {
      // xterm, normal and application cursor mode
      {"\x1b[A", {kUp}}, {"\x1b[B", {kDown}}, {"\x1b[C", {kRight}}, {"\x1b[D", {kLeft}},
      {"\x1bOA", {kUp}}, {"\x1bOB", {kDown}}, {"\x1bOC", {kRight}}, {"\x1bOD", {kLeft}},
      {"\x1b[H", {kHome}}, {"\x1b[F", {kEnd}}, {"\x1bOH", {kHome}}, {"\x1bOF", {kEnd}},
      {"\x1bOP", {F(1)}}, {"\x1bOQ", {F(2)}}, {"\x1bOR", {F(3)}}, {"\x1bOS", {F(4)}},
      // VT220 and xterm editing and function keys
      {"\x1b[1~", {kHome}}, {"\x1b[2~", {kIns}}, {"\x1b[3~", {kDel}}, {"\x1b[4~", {kEnd}},
      {"\x1b[5~", {kPgUp}}, {"\x1b[6~", {kPgDn}}, {"\x1b[11~", {F(1)}}, {"\x1b[12~", {F(2)}},
      {"\x1b[13~", {F(3)}}, {"\x1b[14~", {F(4)}}, {"\x1b[15~", {F(5)}}, {"\x1b[17~", {F(6)}},
      {"\x1b[18~", {F(7)}}, {"\x1b[19~", {F(8)}}, {"\x1b[20~", {F(9)}}, {"\x1b[21~", {F(10)}},
      {"\x1b[23~", {{0, 0x85}}}, {"\x1b[24~", {{0, 0x86}}},
      // rxvt
      {"\x1b[7~", {kHome}}, {"\x1b[8~", {kEnd}},
      // the Linux console
      {"\x1b[[A", {F(1)}}, {"\x1b[[B", {F(2)}}, {"\x1b[[C", {F(3)}}, {"\x1b[[D", {F(4)}},
      {"\x1b[[E", {F(5)}},
      // modifiers as xterm reports them, and as rxvt does: the PC's codes for them
      {"\x1b[1;5A", {{0, 0x8D}}}, {"\x1b[1;3B", {{0, 0xA0}}}, {"\x1b[1;2C", {kRight}},
      {"\x1b[1;5D", {{0, 0x73}}}, {"\x1b[1;5H", {{0, 0x77}}}, {"\x1b[5;5~", {{0, 0x84}}},
      {"\x1b[6;3~", {{0, 0xA1}}}, {"\x1b[1;2P", {{0, 0x54}}}, {"\x1b[21;5~", {{0, 0x67}}},
      {"\x1b[15;3~", {{0, 0x6C}}}, {"\x1bO5A", {{0, 0x8D}}}, {"\x1b[a", {kUp}},
      {"\x1bOd", {{0, 0x73}}}, {"\x1b[5^", {{0, 0x84}}}, {"\x1b[2$", {kIns}}, {"\x1b[Z", {{0, 0x0F}}},
      // keypad in application mode
      {"\x1bOM", {{13, 0x1C}}}, {"\x1bOq", {KeyForCharacter('1')}},
      // reports and unknown sequences are no key
      {"\x1b[?1;2c", {}}, {"\x1b[99~", {}}, {"\x1b[1;2;3A", {}}, {"\x1b[<0;1;1M", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(Decode(c.bytes, false)), Show(c.keys)) << "bytes: " << c.bytes + 1;
  }
}

TEST(TerminalInput, TextAndControlCharactersGiveTheirPcKeys) {
  const Case cases[] = {
      {"a", {{'a', 0x1E}}}, {"Z", {{'Z', 0x2C}}}, {"7", {{'7', 0x08}}}, {" ", {{' ', 0x39}}},
      {"\r", {{13, 0x1C}}}, {"\t", {{9, 0x0F}}}, {"\x7f", {{8, 0x0E}}}, {"\b", {{8, 0x0E}}},
      {"\x03", {{3, 0x2E}}},  // Ctrl+C is a key like any other
      {"\x01", {{1, 0x1E}}}, {"\x1a", {{26, 0x2C}}},
      {"\xc3\xa9", {{130, 0}}},          // é
      {"\xc2\xa0", {{255, 0}}},          // a typed no-break space
      {"\xe2\x94\x80", {{196, 0}}},      // ─
      {"\xe2\x96\x88", {{219, 0}}},      // █
      {"\xc3\x87\xc3\xbc", {{128, 0}, {129, 0}}},
      {"\xe2\x82\xac", {}},              // € is not in code page 437
      {"\xf0\x9f\x98\x80", {}},          // nor are emoji
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Decode(c.bytes)), Show(c.keys)) << "bytes: " << c.bytes;
  // NUL cannot travel in a C string.
  EXPECT_EQ(Show(Decode(std::string(1, '\0'))), Show({{0, 0x03}}));
}

TEST(TerminalInput, ALoneEscapeIsTheEscapeKeyOnceTheTimeoutPasses) {
  InputDecoder decoder;
  Keys keys;
  DecodeByte(decoder, 0x1B, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(DecodePending(decoder));
  DecodeTimeout(decoder, keys);
  EXPECT_EQ(Show(keys), Show({kEscape}));
  EXPECT_FALSE(DecodePending(decoder));

  const Case cases[] = {
      {"\x1b\x1b", {kEscape, kEscape}},            // twice in one burst: two Escapes
      {"\x1b\x1b[A", {kEscape, kUp}},              // Escape, then a sequence
      {"\x1bx", {{0, 0x2D}}},                      // ESC + letter in one burst is Alt
      {"\x1b" "1", {{0, 0x78}}}, {"\x1b=", {{0, 0x83}}},
      {"\x1b\r", {{0, 0x1C}}}, {"\x1b\x7f", {{0, 0x0E}}},
      {"\x1b[", {{0, 0x1A}}}, {"\x1bO", {{0, 0x18}}},  // Alt+[ and Alt+O, told by the timeout
      {"\x1b\x03", {kEscape, {3, 0x2E}}},
      {"\x1b\xc3\xa9", {kEscape, {130, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Decode(c.bytes)), Show(c.keys)) << "bytes: " << c.bytes + 1;
}

// kitty's own form for keys that have no other (CSI code ; modifiers u), and
// Alt held while numeric-keypad digits are typed: the code, as the BIOS makes it.
TEST(TerminalInput, KittysKeyFormsAndAltWithKeypadDigitsGiveThePcsKeys) {
  const Case cases[] = {
      {"\x1b[57401;3u\x1b[57404;3u\x1b[57404;3u", {{255, 0}}},  // Alt + 2 5 5
      {"\x1b[57399;3u\x1b[57405;3u\x1b[57404;3u", {{65, 0}}},   // Alt + 0 6 5
      {"\x1b[57401;131u\x1b[57404;131u\x1b[57404;131u", {{255, 0}}},  // with Num Lock
      {"\x1b[57400;3u\x1b[57405;3u\x1b[57407;3u", {{168, 0}}},  // 1 6 8
      {"\x1b[57402;3u\x1b[57399;3u\x1b[57399;3u", {{44, 0}}},   // 300, modulo 256
      {"\x1b[57405;3u\x1b[57404;3ua", {{65, 0}, {'a', 0x1E}}},  // another key ends it first
      {"\x1b[57401;3u\x1b[57409;3u", {{2, 0}, KeyForCharacter('.')}},
      {"\x1b[57399;3ua", {{'a', 0x1E}}},                           // code 0 gives nothing
      {"\x1b[57401u\x1b[57414u", {KeyForCharacter('2'), {13, 0x1C}}},  // keypad without Alt
      {"\x1b[57419u\x1b[57424;5u", {kUp, {0, 0x75}}},              // keypad arrows, Ctrl+End
      {"\x1b[122;5u", {kSuspendKey}},                              // Ctrl+Z
      {"\x1b[99;5u", {{3, 0x2E}}},                                 // Ctrl+C
      {"\x1b[27u", {kEscape}}, {"\x1b[13;3u", {{0, 0x1C}}}, {"\x1b[9;2u", {{0, 0x0F}}},
      {"\x1b[97;3u", {{0, 0x1E}}}, {"\x1b[97;2u", {{'A', 0x1E}}}, {"\x1b[233u", {{130, 0}}},
      {"\x1b[1114112u", {}}, {"\x1b[57401:3u", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Decode(c.bytes)), Show(c.keys)) << "bytes: " << c.bytes + 1;
  // Two digits and no more: the code comes when the time for a third has passed.
  InputDecoder decoder;
  Keys keys;
  const std::string two = "\x1b[57405;3u\x1b[57404;3u";
  DecodeBytes(decoder, reinterpret_cast<const uint8_t*>(two.data()), two.size(), keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(ComposePending(decoder));
  DecodeTimeout(decoder, keys);  // the Escape timeout is not it
  EXPECT_TRUE(keys.empty());
  ComposeTimeout(decoder, keys);
  EXPECT_EQ(Show(keys), Show({{65, 0}}));
  EXPECT_FALSE(ComposePending(decoder));
  // A lone Escape after digits: the code, then Escape.
  keys.clear();
  const std::string then_escape = "\x1b[57401;3u\x1b";
  DecodeBytes(decoder, reinterpret_cast<const uint8_t*>(then_escape.data()), then_escape.size(), keys);
  DecodeTimeout(decoder, keys);
  EXPECT_EQ(Show(keys), Show({{2, 0}, kEscape}));
}

TEST(TerminalInput, ATerminalsLateAnswersAreNoKeys) {
  const Case cases[] = {
      {"\x1b_Gi=31;OK\x1b\\a", {{'a', 0x1E}}},                 // kitty's answer (APC)
      {"\x1bP>|XTerm(379)\x1b\\\x1b[A", {kUp}},                  // XTVERSION (DCS)
      {"\x1b]11;rgb:0000/0000/0000\x07\r", {{13, 0x1C}}},        // an OSC ended by BEL
      {"\x1b_Gabc\x1b[B", {kDown}},                              // cut off by a key's sequence
      {"\x1bP", {{0, 0x19}}},                                    // Alt+P typed alone
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Decode(c.bytes)), Show(c.keys)) << "bytes: " << c.bytes + 1;
}

TEST(TerminalInput, ASlowAnswerCutByTheProbeIsSkippedByteByByteAndItsEndCounted) {
  const std::string answers =
      "\x1b_Gi=31;OK\x1b\\"      // kitty
      "\x1b[6;20;10t"              // cells
      "\x1bP>|XTerm(379)\x1b\\"  // XTVERSION
      "\x1b[>41;379;0c"            // secondary attributes
      "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";  // xterm's primary attributes: longer than a key's
  // Wherever the probe's wait ended, what it read is handed on and the rest
  // comes a byte at a time with no escape timeout (an answer is awaited): no key.
  for (size_t cut = 0; cut <= answers.size(); ++cut) {
    ProbeAnswers probed;
    std::string rest;
    const bool primary = ParseProbeAnswers(answers.substr(0, cut), probed, rest);
    EXPECT_EQ(primary, cut == answers.size()) << cut;
    InputDecoder decoder;
    Keys keys;
    DecodeBytes(decoder, reinterpret_cast<const uint8_t*>(rest.data()), rest.size(), keys);
    for (size_t i = cut; i < answers.size(); ++i) DecodeByte(decoder, static_cast<uint8_t>(answers[i]), keys);
    EXPECT_EQ(Show(keys), Show({})) << "cut after " << cut;
    EXPECT_EQ(decoder.primary_answers, primary ? 0 : 1) << cut;
    EXPECT_FALSE(DecodePending(decoder)) << cut;
    // A key typed next comes at once.
    DecodeByte(decoder, 'a', keys);
    EXPECT_EQ(keys.size(), 1u) << cut;
  }
}

TEST(TerminalInput, ABrokenSequenceNeverSwallowsTheKeyThatBreaksIt) {
  const Case cases[] = {
      {"\xc3" "a", {{'a', 0x1E}}},               // a UTF-8 lead without its continuation
      {"\xe2\x94" "b", {{'b', 0x30}}},
      {"\xa9" "c", {{'c', 0x2E}}},               // a stray continuation byte
      {"\xc0\xaf", {}}, {"\xed\xa0\x80", {}},    // overlong, surrogate
      {"\x1b[1;\x1b[A", {kUp}},                  // a sequence cut by the next one
      {"\x1b[12\r", {{13, 0x1C}}},
      {"\x1bO\x1bOB", {kDown}},
      {"\x1b[[\x1b[B", {kDown}},
      {"\xc3\x1b[C", {kRight}},
      {"\x1b[1111111111111111111111111111111A" "d", {{'d', 0x20}}},  // over-long: dropped whole
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Decode(c.bytes)), Show(c.keys)) << "bytes: " << c.bytes;
}

// One key as a terminal may send it: one of its encodings, picked at random.
struct Unit {
  std::string bytes;
  pc::Key key;
};

Unit RandomUnit(std::mt19937& random) {
  static const std::vector<std::pair<std::vector<std::string>, pc::Key>> kSequences = {
      {{"\x1b[A", "\x1bOA"}, kUp},          {{"\x1b[B", "\x1bOB"}, kDown},
      {{"\x1b[C", "\x1bOC"}, kRight},       {{"\x1b[D", "\x1bOD"}, kLeft},
      {{"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"}, kHome},
      {{"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"}, kEnd},
      {{"\x1b[5~"}, kPgUp},                 {{"\x1b[6~"}, kPgDn},
      {{"\x1b[2~"}, kIns},                  {{"\x1b[3~"}, kDel},
      {{"\x1bOP", "\x1b[11~", "\x1b[[A"}, F(1)}, {{"\x1bOQ", "\x1b[12~", "\x1b[[B"}, F(2)},
      {{"\x1b[15~", "\x1b[[E"}, F(5)},      {{"\x1b[21~"}, F(10)},
      {{"\x1b[1;5A"}, {0, 0x8D}},           {{"\x1b[Z"}, {0, 0x0F}},
      {{"\xc3\xa9"}, {130, 0}},             {{"\xc2\xa0"}, {255, 0}},
      {{"\xe2\x95\x94"}, {201, 0}},         {{"\xe2\x96\x91"}, {176, 0}},
      {{"\r"}, {13, 0x1C}},                 {{"\x7f"}, {8, 0x0E}},
      {{"\x03"}, {3, 0x2E}},                {{"\x1bq"}, {0, 0x10}},
  };
  std::uniform_int_distribution<int> pick(0, 2);
  if (pick(random) == 0) {  // a printable character
    const auto c = static_cast<uint8_t>(std::uniform_int_distribution<int>(0x20, 0x7E)(random));
    return {std::string(1, static_cast<char>(c)), KeyForCharacter(c)};
  }
  const auto& entry = kSequences[std::uniform_int_distribution<size_t>(0, kSequences.size() - 1)(random)];
  const auto& forms = entry.first;
  return {forms[std::uniform_int_distribution<size_t>(0, forms.size() - 1)(random)], entry.second};
}

// Bytes that look like the start of something: escapes, brackets, digits,
// UTF-8 leads and continuations.
std::string RandomJunk(std::mt19937& random) {
  static const uint8_t kAlphabet[] = {0x1B, '[', 'O', '1', '5', ';', '~', 'A', '?', 0xC3, 0xE2,
                                      0xF0, 0x80, 0xA9, 0xFF, 0x00, 0x7F, '$', '^', ' '};
  std::string junk;
  const int length = std::uniform_int_distribution<int>(1, 40)(random);
  for (int i = 0; i < length; ++i) {
    junk += static_cast<char>(std::uniform_int_distribution<int>(0, 3)(random) == 0
                                  ? std::uniform_int_distribution<int>(0, 255)(random)
                                  : kAlphabet[std::uniform_int_distribution<size_t>(0, sizeof kAlphabet - 1)(random)]);
  }
  return junk;
}

// Keys typed in bursts that the terminal splits anywhere: every key comes
// out, once, in order; pauses fall only between keys, and a lone Escape is
// followed by one (or by another escape sequence, which ends it at once).
TEST(TerminalInput, FuzzedStreamsGiveEveryKeyInOrderWhereverTheyAreSplit) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 10000; ++round) {
    std::vector<std::string> bursts(1);
    Keys expected;
    const int units = std::uniform_int_distribution<int>(1, 60)(random);
    for (int i = 0; i < units; ++i) {
      if (std::uniform_int_distribution<int>(0, 9)(random) == 0) {
        expected.push_back(kEscape);
        bursts.back() += "\x1b";
        const Unit next = RandomUnit(random);
        if (next.bytes[0] != '\x1b') bursts.emplace_back();  // the timeout
        bursts.back() += next.bytes;
        expected.push_back(next.key);
      } else {
        const Unit unit = RandomUnit(random);
        bursts.back() += unit.bytes;
        expected.push_back(unit.key);
      }
      if (std::uniform_int_distribution<int>(0, 4)(random) == 0) bursts.emplace_back();
    }
    InputDecoder decoder;
    Keys keys;
    for (const std::string& burst : bursts) {
      // The terminal's reads cut a burst at random points.
      size_t at = 0;
      while (at < burst.size()) {
        const size_t n = std::min(burst.size() - at, std::uniform_int_distribution<size_t>(1, 8)(random));
        DecodeBytes(decoder, reinterpret_cast<const uint8_t*>(burst.data() + at), n, keys);
        at += n;
      }
      DecodeTimeout(decoder, keys);
    }
    ASSERT_EQ(Show(keys), Show(expected)) << "round " << round;
  }
}

// Random bytes never crash the decoder, give at most one key a byte (two
// where a lone Escape is cut short), and a key typed after a pause always
// comes out as itself.
TEST(TerminalInput, FuzzedJunkNeverStopsTheNextKey) {
  std::mt19937 random(7);
  for (int round = 0; round < 100000; ++round) {
    const std::string junk = RandomJunk(random);
    InputDecoder decoder;
    Keys keys;
    DecodeBytes(decoder, reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), keys);
    ASSERT_LE(keys.size(), 2 * junk.size());
    DecodeTimeout(decoder, keys);
    ASSERT_FALSE(DecodePending(decoder));
    const Unit unit = RandomUnit(random);
    keys.clear();
    DecodeBytes(decoder, reinterpret_cast<const uint8_t*>(unit.bytes.data()), unit.bytes.size(), keys);
    DecodeTimeout(decoder, keys);
    ASSERT_EQ(Show(keys), Show({unit.key})) << "after junk of " << junk.size() << " bytes, round " << round;
  }
}

}  // namespace
