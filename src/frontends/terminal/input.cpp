// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/terminal/input.h"

#include <optional>

#include "frontends/common/pc_keys.h"
#include "platform/scan_codes.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace {

using State = InputDecoder::State;

using pc::KeyCap;
using pc::ScansOf;

// The grey keys and function keys, which give extended keys (character 0).
enum Special : uint8_t { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kF1 };
constexpr KeyCap kSpecialCaps[kF1 + 12] = {
    KeyCap::kUp,  KeyCap::kDown, KeyCap::kLeft, KeyCap::kRight, KeyCap::kHome, KeyCap::kEnd,
    KeyCap::kPageUp, KeyCap::kPageDown, KeyCap::kInsert, KeyCap::kDelete,
    KeyCap::kF1,  KeyCap::kF2,   KeyCap::kF3,   KeyCap::kF4,    KeyCap::kF5,   KeyCap::kF6,
    KeyCap::kF7,  KeyCap::kF8,   KeyCap::kF9,   KeyCap::kF10,   KeyCap::kF11,  KeyCap::kF12};

enum Modifier : uint8_t { kPlain, kShift, kCtrl, kAlt };

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta). The BIOS
// gives Alt precedence over Ctrl, and Ctrl over Shift.
Modifier FromXtermModifier(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  if (bits & (2 | 8)) return kAlt;
  if (bits & 4) return kCtrl;
  if (bits & 1) return kShift;
  return kPlain;
}

pc::Key SpecialKey(int special, Modifier modifier) {
  const pc::ScanForms scans = ScansOf(kSpecialCaps[special]);
  const uint8_t forms[] = {scans.plain, scans.shift, scans.ctrl, scans.alt};  // in Modifier's order
  return {0, forms[modifier]};
}

// The VT220 `CSI n ~` numbers (rxvt's 7 and 8 for Home and End).
std::optional<int> TildeKey(int number) {
  switch (number) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: case 12: case 13: case 14: case 15: return kF1 + number - 11;
    case 17: case 18: case 19: case 20: case 21: return kF1 + 5 + number - 17;
    case 23: case 24: return kF1 + 10 + number - 23;
    default: return std::nullopt;
  }
}

// Final bytes shared by CSI and SS3: cursor keys, Home, End, F1..F4.
std::optional<int> LetterKey(uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': case 'Q': case 'R': case 'S': return kF1 + final_byte - 'P';
    default: return std::nullopt;
  }
}

// Alt held with a printable key: character 0 and the key's scan code; the
// digit row has codes of its own (Alt+1 .. Alt+= are 78h .. 83h).
pc::Key AltKey(uint8_t character) {
  const pc::Key key = KeyForCharacter(character);
  if (character == ' ') return key;
  return pc::AltTypingKey(key.scan);
}

// A control byte as the PC key that gives it: Ctrl+letter carries the
// letter's scan code, DEL is the Backspace key of most terminals, NUL is Ctrl+2.
pc::Key ControlKey(uint8_t byte) {
  switch (byte) {
    case 0x08: case 0x7F: return KeyForCharacter(8);
    case 0x09: return KeyForCharacter(9);
    case 0x0D: return KeyForCharacter(13);
    default: break;
  }
  for (const pc::CtrlSign& sign : pc::kCtrlSigns) {
    if (sign.character == byte) return pc::CtrlSignKey(sign);
  }
  return pc::CtrlLetterKey(static_cast<char>('a' + byte - 1));  // LF (0x0A) is Ctrl+J
}

// The parameter bytes as up to two numbers ("1;5" gives 1 and 5). Private
// markers (< = > ?) and sub-parameters mean a report, not a key.
bool Numbers(const InputDecoder& d, int numbers[2], int& count) {
  numbers[0] = numbers[1] = 0;
  count = 0;
  bool digits = false;
  for (int i = 0; i < d.parameter_count; ++i) {
    const uint8_t b = d.parameters[i];
    if (b >= '0' && b <= '9') {
      if (count >= 2) return false;
      numbers[count] = numbers[count] * 10 + (b - '0');
      if (numbers[count] > 1114111) return false;  // beyond Unicode: no key
      digits = true;
    } else if (b == ';') {
      if (++count >= 2) return false;
      digits = false;
    } else {
      return false;
    }
  }
  if (digits || count > 0) ++count;
  return true;
}

void TypeCharacter(char32_t c, std::vector<pc::Key>& keys);

// kitty's numbers for the numeric keypad (CSI code ; modifiers u).
constexpr int kKittyKeypad0 = 57399, kKittyKeypadBegin = 57427;

void GiveComposed(InputDecoder& d, std::vector<pc::Key>& keys) {
  if (d.compose_digits > 0 && d.compose_code != 0) keys.push_back({static_cast<uint8_t>(d.compose_code), 0});
  d.compose_digits = d.compose_code = 0;
}

// A key in kitty's form: the key's Unicode code point (unshifted) or its own
// number for keys without one, and xterm's modifier parameter.
void FinishCsiU(InputDecoder& d, int code, int modifier_parameter, std::vector<pc::Key>& keys) {
  // Caps Lock and Num Lock (64, 128) say nothing about the key.
  const int bits = (modifier_parameter > 1 ? modifier_parameter - 1 : 0) & 63;
  const Modifier modifier = FromXtermModifier(bits + 1);
  const bool alt = (bits & 2) != 0, ctrl = (bits & 4) != 0, shift = (bits & 1) != 0;
  if (code >= kKittyKeypad0 && code <= kKittyKeypad0 + 9) {
    const int digit = code - kKittyKeypad0;
    if (alt) {
      d.compose_code = (d.compose_code * 10 + digit) % 256;
      if (++d.compose_digits == 3) GiveComposed(d, keys);
      return;
    }
    keys.push_back(KeyForCharacter(static_cast<uint8_t>('0' + digit)));
    return;
  }
  static constexpr char kKeypadText[] = "./*-+\r=,";  // 57409 .. 57416
  static constexpr int kKeypadSpecial[] = {kLeft, kRight, kUp, kDown, kPgUp, kPgDn, kHome, kEnd, kIns, kDel};
  if (code >= kKittyKeypad0 + 10 && code <= kKittyKeypad0 + 17) {
    keys.push_back(KeyForCharacter(static_cast<uint8_t>(kKeypadText[code - kKittyKeypad0 - 10])));
  } else if (code >= kKittyKeypad0 + 18 && code < kKittyKeypadBegin) {
    keys.push_back(SpecialKey(kKeypadSpecial[code - kKittyKeypad0 - 18], modifier));
  } else if (code == 27) {
    keys.push_back(KeyForCharacter(27));
  } else if (code == 13 || code == 9 || code == 127) {
    const pc::Key plain = KeyForCharacter(code == 127 ? 8 : static_cast<uint8_t>(code));
    keys.push_back(alt || (code == 9 && shift) ? pc::Key{0, plain.scan} : plain);
  } else if (code >= 0x20 && code < 0x7F) {
    uint8_t c = static_cast<uint8_t>(code);
    if (shift && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    if (alt) {
      keys.push_back(AltKey(c));
    } else if (ctrl && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
      keys.push_back(ControlKey(static_cast<uint8_t>(c & 0x1F)));
    } else {
      keys.push_back(KeyForCharacter(c));
    }
  } else if (code >= 0xA0 && code < kKittyKeypad0) {
    TypeCharacter(static_cast<char32_t>(code), keys);
  }
}

void FinishCsi(InputDecoder& d, uint8_t final_byte, std::vector<pc::Key>& keys) {
  int n[2];
  int count = 0;
  if (!Numbers(d, n, count)) return;
  if (final_byte == 'u') {
    if (count >= 1) FinishCsiU(d, n[0], count >= 2 ? n[1] : 1, keys);
    return;
  }
  const Modifier modifier = count >= 2 ? FromXtermModifier(n[1]) : kPlain;
  if (const std::optional<int> special = LetterKey(final_byte)) {
    keys.push_back(SpecialKey(*special, modifier));
    return;
  }
  switch (final_byte) {
    case 'Z':
      keys.push_back({0, ScansOf(KeyCap::kTab).shift});  // Shift+Tab
      return;
    case 'a': case 'b': case 'c': case 'd':  // rxvt: Shift with a cursor key
      keys.push_back(SpecialKey(*LetterKey(static_cast<uint8_t>(final_byte - 'a' + 'A')), kShift));
      return;
    case '~': case '^': case '$': case '@': {  // rxvt marks Ctrl with ^, Shift with $
      const std::optional<int> special = TildeKey(count >= 1 ? n[0] : 0);
      if (!special) return;
      const Modifier m = final_byte == '~' ? modifier : final_byte == '$' ? kShift : kCtrl;
      keys.push_back(SpecialKey(*special, m));
      return;
    }
    default:
      return;
  }
}

void FinishSs3(const InputDecoder& d, uint8_t final_byte, std::vector<pc::Key>& keys) {
  int n[2];
  int count = 0;
  if (!Numbers(d, n, count)) return;
  // Old xterms put the modifier alone before the letter (ESC O 5 A).
  const Modifier modifier = count >= 1 ? FromXtermModifier(n[count - 1]) : kPlain;
  if (const std::optional<int> special = LetterKey(final_byte)) {
    keys.push_back(SpecialKey(*special, modifier));
    return;
  }
  static constexpr char kKeypad[] = "*+,-./0123456789";  // ESC O j .. ESC O y
  if (final_byte >= 'a' && final_byte <= 'd') {  // rxvt: Ctrl with a cursor key
    keys.push_back(SpecialKey(*LetterKey(static_cast<uint8_t>(final_byte - 'a' + 'A')), kCtrl));
  } else if (final_byte >= 'j' && final_byte <= 'y') {
    keys.push_back(KeyForCharacter(static_cast<uint8_t>(kKeypad[final_byte - 'j'])));
  } else if (final_byte == 'M') {
    keys.push_back(KeyForCharacter(13));
  } else if (final_byte == 'X') {
    keys.push_back(KeyForCharacter('='));
  } else if (final_byte == 'I') {
    keys.push_back(KeyForCharacter(9));
  } else if (final_byte == ' ') {
    keys.push_back(KeyForCharacter(' '));
  }
}

// A whole character: its key, when code page 437 has it.
void TypeCharacter(char32_t c, std::vector<pc::Key>& keys) {
  const std::optional<uint8_t> byte = UnicodeToCp437(c);
  if (byte && *byte != 0) keys.push_back(KeyForCharacter(*byte));
}

void StartSequence(InputDecoder& d, State state) {
  d.state = state;
  d.parameter_count = 0;
}

// The end of a CSI sequence: the primary attributes answer (CSI ? ... c) is counted.
void NoteAnswer(InputDecoder& d, uint8_t final_byte) {
  if (final_byte == 'c' && d.parameter_count > 0 && d.parameters[0] == '?') ++d.primary_answers;
}

bool AddParameter(InputDecoder& d, uint8_t byte) {
  if (d.parameter_count == InputDecoder::kMaxParameterBytes) return false;
  d.parameters[d.parameter_count++] = byte;
  return true;
}

// One step; false when the byte broke off a sequence and must be read again
// from the ground state (so the key it starts is not lost).
bool Step(InputDecoder& d, uint8_t b, std::vector<pc::Key>& keys) {
  switch (d.state) {
    case State::kGround:
      if (b == 0x1B) {
        d.state = State::kEscape;
      } else if (b < 0x20 || b == 0x7F) {
        keys.push_back(ControlKey(b));
      } else if (b < 0x80) {
        keys.push_back(KeyForCharacter(b));
      } else if (FeedUtf8(d.utf8, b) == Utf8Step::kMore) {
        d.state = State::kUtf8;  // a stray continuation or a byte UTF-8 never uses is dropped
      }
      return true;

    case State::kEscape:
      if (b == '[') {
        StartSequence(d, State::kCsi);
      } else if (b == 'O') {
        StartSequence(d, State::kSs3);
      } else if (b == 'P' || b == '_' || b == ']' || b == '^' || b == 'X') {
        StartSequence(d, State::kString);  // DCS, APC, OSC, PM, SOS: an answer, not keys
        d.introducer = b;
      } else if (b >= 0x20 && b < 0x7F) {
        keys.push_back(AltKey(b));
        d.state = State::kGround;
      } else if (b == 0x7F || b == 0x0D) {  // Alt+Backspace, Alt+Enter
        keys.push_back({0, b == 0x7F ? ScansOf(KeyCap::kBackspace).alt : ScansOf(KeyCap::kEnter).alt});
        d.state = State::kGround;
      } else {
        keys.push_back(KeyForCharacter(27));
        d.state = State::kGround;
        return false;
      }
      return true;

    case State::kCsi:
      if (b == '[' && d.parameter_count == 0) {
        d.state = State::kLinuxFunction;
      } else if (b == '$' && d.parameter_count > 0) {
        FinishCsi(d, b, keys);
        d.state = State::kGround;
      } else if (b >= 0x20 && b <= 0x3F) {
        if (!AddParameter(d, b)) d.state = State::kSkip;
      } else if (b >= 0x40 && b <= 0x7E) {
        NoteAnswer(d, b);
        FinishCsi(d, b, keys);
        d.state = State::kGround;
      } else {
        d.state = State::kGround;
        return false;
      }
      return true;

    case State::kSs3:
      if (b >= 0x30 && b <= 0x3F) {
        if (!AddParameter(d, b)) d.state = State::kSkip;
      } else if (b == ' ' || (b >= 0x40 && b <= 0x7E)) {
        FinishSs3(d, b, keys);
        d.state = State::kGround;
      } else {
        d.state = State::kGround;
        return false;
      }
      return true;

    case State::kLinuxFunction:  // ESC [ [ A .. ESC [ [ E: F1 .. F5
      d.state = State::kGround;
      if (b < 0x40 || b > 0x7E) return false;
      if (b >= 'A' && b <= 'E') keys.push_back(SpecialKey(kF1 + b - 'A', kPlain));
      return true;

    case State::kSkip:  // an over-long sequence: swallowed up to its final byte
      if (b >= 0x20 && b <= 0x3F) return true;
      NoteAnswer(d, b);
      d.state = State::kGround;
      return b >= 0x40 && b <= 0x7E;

    case State::kString:  // up to ST or BEL, or until the bytes stop coming
      if (b == 0x1B) {
        d.state = State::kStringEscape;
      } else if (b == 0x07) {
        d.state = State::kGround;
      } else if (d.parameter_count < InputDecoder::kMaxParameterBytes) {
        ++d.parameter_count;
      }
      return true;

    case State::kStringEscape:
      d.state = State::kGround;
      if (b == '\\') return true;
      d.state = State::kEscape;  // the string broke off: this is a new sequence
      return Step(d, b, keys);

    case State::kUtf8: {
      const bool continuation = (b & 0xC0) == 0x80;
      const Utf8Step step = FeedUtf8(d.utf8, b);
      if (step == Utf8Step::kMore) return true;
      d.state = State::kGround;
      if (step == Utf8Step::kDone) TypeCharacter(d.utf8.code_point, keys);
      return continuation;  // a byte that broke the character off is read again
    }
  }
  return true;
}

}  // namespace

void DecodeByte(InputDecoder& decoder, uint8_t byte, std::vector<pc::Key>& keys) {
  const size_t before = keys.size();
  const int composing = decoder.compose_digits;
  if (!Step(decoder, byte, keys)) Step(decoder, byte, keys);
  // Another key ends an Alt + keypad code: the code comes first, as Alt was let go before it.
  if (composing > 0 && decoder.compose_digits == composing && keys.size() > before) {
    std::vector<pc::Key> composed;
    GiveComposed(decoder, composed);
    keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(before), composed.begin(), composed.end());
  }
}

void DecodeBytes(InputDecoder& decoder, const uint8_t* bytes, size_t count, std::vector<pc::Key>& keys) {
  for (size_t i = 0; i < count; ++i) DecodeByte(decoder, bytes[i], keys);
}

void DecodeTimeout(InputDecoder& decoder, std::vector<pc::Key>& keys) {
  std::optional<pc::Key> told;
  switch (decoder.state) {
    case State::kEscape:
      told = KeyForCharacter(27);
      break;
    case State::kCsi:
      if (decoder.parameter_count == 0) told = AltKey('[');
      break;
    case State::kSs3:
      if (decoder.parameter_count == 0) told = AltKey('O');
      break;
    case State::kString:  // Alt with P, _, ], ^ or X typed alone
      if (decoder.parameter_count == 0) told = AltKey(decoder.introducer);
      break;
    default:
      break;
  }
  decoder.state = State::kGround;
  decoder.utf8 = {};
  if (!told) return;
  GiveComposed(decoder, keys);  // a key told by the timeout also ends an Alt + keypad code
  keys.push_back(*told);
}

bool DecodePending(const InputDecoder& decoder) { return decoder.state != State::kGround; }

bool ComposePending(const InputDecoder& decoder) { return decoder.compose_digits > 0; }

void ComposeTimeout(InputDecoder& decoder, std::vector<pc::Key>& keys) { GiveComposed(decoder, keys); }
