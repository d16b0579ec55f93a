// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Assembles the intro tune's score (assets/music/*.score: named OPL2
// instruments, an order list and tracker-style pattern rows) into the 13 107-byte
// HSC-Tracker module the magazine embeds, and writes it as a C++ source that
// defines IntroModule (with its one zero filler byte) and, optionally, as a raw
// .hsc file for outside players. Refuses a score that would not make a module
// of exactly that layout. Usage: hsc_assemble SCORE OUT.cpp [OUT.hsc]
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kInstrumentCount = 128;
constexpr int kInstrumentBytes = 12;
constexpr int kOrderBytes = 51;
constexpr int kPatternCount = 10;
constexpr int kRows = 64;
constexpr int kChannels = 9;
// A cell is two bytes, note then effect, so a pattern takes 64 * 9 * 2 = 1152.
constexpr int kPatternBytes = kRows * kChannels * 2;
constexpr int kOrderOffset = kInstrumentCount * kInstrumentBytes;  // 1536
constexpr int kPatternOffset = kOrderOffset + kOrderBytes;        // 1587
constexpr int kModuleBytes = kPatternOffset + kPatternCount * kPatternBytes;  // 13107
// Fills the order list after the last entry; pattern numbers stop at 9, so it cannot be taken for
// one.
constexpr uint8_t kOrderLoop = 0xFF;
// Lies above 96, the highest note NoteNumber gives, so it cannot clash with a pitch.
constexpr uint8_t kNoteOff = 0x7F;
// In the note byte, says that the effect byte holds an instrument index instead of an effect.
constexpr uint8_t kInstrumentCell = 0x80;

// Settings a score line leaves out keep these values; tl is an attenuation, so 63 is the quietest.
// ParseOperator holds each number to its bit field's range, which Character, Level and Assemble
// rely on when they pack without masking.
struct Operator {
  int mult = 1, tl = 63, ksl = 0, ar = 15, dr = 0, sl = 0, rr = 15, wave = 0;
  bool sustain = false, vibrato = false, tremolo = false, ksr = false;
};

struct Instrument {
  std::string name;
  bool additive = false;
  int feedback = 0;
  int fine = 0;  // added to the F-number of every note
  Operator mod, car;
};

// Filled by Parse, read by Assemble. instrument_index maps names to the keys of instruments, so
// that cells can refer to an instrument by name.
struct Score {
  std::map<int, Instrument> instruments;
  std::map<std::string, int> instrument_index;
  std::vector<std::string> channels;
  std::vector<uint8_t> order;
  std::map<int, std::vector<uint8_t>> patterns;  // kPatternBytes each
};

// line counts from 1 in the score file, for the message main prints.
struct Failure {
  int line = 0;
  std::string reason;
};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The whole word must be a number: "12x" is refused because stoi stops after two characters. Text
// without a number and values too large for an int make stoi throw, and give nothing as well.
std::optional<int> Number(const std::string& s, int base = 10) {
  if (s.empty()) return std::nullopt;
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(s, &used, base);
  } catch (...) {
    return std::nullopt;
  }
  if (used != s.size()) return std::nullopt;
  return value;
}

// "key=value" settings and bare flags of one operator line.
bool ParseOperator(const std::vector<std::string>& words, Operator& op, std::string& error) {
  struct Range {
    const char* key;
    int* field;
    int max;
  };
  // The fields are reached by pointer, so a setting is stored straight into op. Minimum is 0 for
  // all; the maxima are the largest values of 4-bit, 6-bit and 2-bit fields.
  const Range ranges[] = {{"mult", &op.mult, 15}, {"tl", &op.tl, 63}, {"ksl", &op.ksl, 3},
                          {"ar", &op.ar, 15},     {"dr", &op.dr, 15}, {"sl", &op.sl, 15},
                          {"rr", &op.rr, 15},     {"wave", &op.wave, 3}};
  // Starts at 1 because word 0 is "mod" or "car" itself.
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "sustain") { op.sustain = true; continue; }
    if (w == "vibrato") { op.vibrato = true; continue; }
    if (w == "tremolo") { op.tremolo = true; continue; }
    if (w == "ksr") { op.ksr = true; continue; }
    const size_t eq = w.find('=');
    bool known = false;
    for (const Range& r : ranges) {
      if (eq == std::string::npos || w.substr(0, eq) != r.key) continue;
      const auto v = Number(w.substr(eq + 1));
      if (!v || *v < 0 || *v > r.max) {
        error = "operator setting out of range: " + w;
        return false;
      }
      *r.field = *v;
      known = true;
    }
    // Also catches a bare word that is no flag: without '=' it matches no key.
    if (!known) {
      error = "unknown operator setting: " + w;
      return false;
    }
  }
  return true;
}

// Real pitch ("A-4", "C#5") to the HSC note number. Quirk: the HSC note table
// starts a semitone above C (its first F-number, 363 in block 4, is C#4), so
// note n sounds MIDI pitch n + 12 and C0 cannot be written at all.
std::optional<uint8_t> NoteNumber(const std::string& s) {
  static const std::map<char, int> kSemitone = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                                {'G', 7}, {'A', 9}, {'B', 11}};
  // Exactly three characters: letter, '-' or '#', octave digit. Naturals need the dash, and flats
  // have no spelling.
  if (s.size() != 3 || !kSemitone.count(s[0]) || (s[1] != '-' && s[1] != '#') || s[2] < '0' ||
      s[2] > '8')
    return std::nullopt;
  // A-4 gives 12 * 5 + 9 = 69, the MIDI number of 440 Hz, and so note 57. A sharp may cross into
  // the next letter: B#4 comes out as 72, the same as C-5.
  const int midi = 12 * (s[2] - '0' + 1) + kSemitone.at(s[0]) + (s[1] == '#' ? 1 : 0);
  const int note = midi - 12;
  // Note 0 would read as an empty cell. The range runs from C#0 (1) to C-8 (96), so C is the only
  // natural of octave 8 that passes.
  if (note < 1 || note > 96) return std::nullopt;
  return static_cast<uint8_t>(note);
}

// One pattern cell: "...", a note, "off", or "@instrument", then an optional
// effect: vX (instrument volume, 0 loudest), or xHH (any HSC effect byte).
bool ParseCell(const Score& score, const std::string& text, uint8_t& note, uint8_t& effect,
               std::string& error) {
  const std::vector<std::string> w = Words(text);
  note = 0;
  effect = 0;
  if (w.empty() || w.size() > 2) {
    error = "a cell holds a note and at most one effect: '" + text + "'";
    return false;
  }
  // The index takes the effect byte, so a cell that changes the instrument has room for neither a
  // note nor an effect. The name must already be known, so instruments come before the patterns
  // that use them.
  if (w[0][0] == '@') {
    const auto it = score.instrument_index.find(w[0].substr(1));
    if (it == score.instrument_index.end() || w.size() != 1) {
      error = "unknown instrument or effect beside an instrument: '" + text + "'";
      return false;
    }
    note = kInstrumentCell;
    effect = static_cast<uint8_t>(it->second);
    return true;
  }
  if (w[0] == "off") {
    note = kNoteOff;
  } else if (w[0] != "...") {
    const auto n = NoteNumber(w[0]);
    if (!n) {
      error = "not a playable pitch: '" + w[0] + "'";
      return false;
    }
    note = *n;
  }
  if (w.size() == 2) {
    const std::string& e = w[1];
    std::optional<int> v;
    if (e.size() == 2 && e[0] == 'v') {
      v = Number(e.substr(1), 16);
      // v5 is stored as C5h; the single hex digit keeps the volume within the low four bits.
      if (v) v = 0xC0 | *v;
    } else if (e.size() == 3 && e[0] == 'x') {
      v = Number(e.substr(1), 16);
    }
    if (!v) {
      error = "unknown effect: '" + e + "'";
      return false;
    }
    // A break or a jump would leave the order list's form.
    if (*v == 0x01 || (*v & 0xF0) == 0xD0) {
      error = "pattern breaks and jumps are not allowed: '" + e + "'";
      return false;
    }
    effect = static_cast<uint8_t>(*v);
  }
  return true;
}

// Reads the score line by line and stops at the first failure; nothing returned means that score
// is complete and Assemble may use it. The first word picks the kind of line. Operator lines go to
// the open instrument and numbered rows to the open pattern, so the order of lines matters.
std::optional<Failure> Parse(std::istream& in, Score& score) {
  std::string line;
  int number = 0;
  // Both pointers lead into map elements; adding to a std::map does not move the others, so they
  // stay valid as the score grows.
  Instrument* open_instrument = nullptr;
  std::vector<uint8_t>* open_pattern = nullptr;
  int next_row = 0;
  int pattern_line = 0;
  auto fail = [&](const std::string& reason) { return Failure{number, reason}; };
  // Runs wherever a pattern can end: at the next pattern, at an instrument and at the end of the
  // file. A short pattern is reported at its own "pattern" line, not where the shortage was
  // noticed.
  auto close_pattern = [&]() -> std::optional<Failure> {
    if (open_pattern != nullptr && next_row != kRows)
      return Failure{pattern_line, "a pattern needs rows 00 to 63, this one has " +
                                       std::to_string(next_row)};
    open_pattern = nullptr;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++number;
    // A comment starts with a word that begins with '#' (so C#5 is a note).
    for (size_t i = 0; i < line.size(); ++i)
      if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
        line.erase(i);
        break;
      }
    const std::string text = Trim(line);
    if (text.empty()) continue;
    const std::vector<std::string> w = Words(text);
    std::string error;
    if (w[0] == "instrument") {
      if (auto f = close_pattern()) return f;
      // With fewer than three words there is no index, and the test below stops before it touches
      // w[2].
      const auto index = w.size() >= 3 ? Number(w[1]) : std::nullopt;
      if (!index || *index < 0 || *index >= kInstrumentCount || score.instruments.count(*index) ||
          score.instrument_index.count(w[2]))
        return fail("instrument needs a new index 0..127 and a new name");
      Instrument& ins = score.instruments[*index];
      ins.name = w[2];
      score.instrument_index[ins.name] = *index;
      for (size_t i = 3; i < w.size(); ++i) {
        const std::string& s = w[i];
        if (s == "fm" || s == "additive") {
          ins.additive = s == "additive";
        } else if (s.rfind("feedback=", 0) == 0 && Number(s.substr(9)) &&
                   *Number(s.substr(9)) >= 0 && *Number(s.substr(9)) <= 7) {
          ins.feedback = *Number(s.substr(9));
        } else if (s.rfind("fine=", 0) == 0 && Number(s.substr(5)) && *Number(s.substr(5)) >= 0 &&
                   *Number(s.substr(5)) <= 15) {
          ins.fine = *Number(s.substr(5));
        } else {
          return fail("unknown instrument setting: " + s);
        }
      }
      open_instrument = &ins;
    } else if (w[0] == "mod" || w[0] == "car") {
      if (open_instrument == nullptr) return fail("operator line outside an instrument");
      if (!ParseOperator(w, w[0] == "mod" ? open_instrument->mod : open_instrument->car, error))
        return fail(error);
    } else if (w[0] == "channels") {
      open_instrument = nullptr;
      if (w.size() != kChannels + 1) return fail("channels names all nine channels");
      score.channels.assign(w.begin() + 1, w.end());
    } else if (w[0] == "order") {
      open_instrument = nullptr;
      if (w.size() < 3 || w.back() != "loop") return fail("order lists patterns and ends with loop");
      // Leaves out the closing "loop": "order 0 1 1 loop" stores 0, 1, 1, and Assemble writes the
      // FFh bytes after them.
      for (size_t i = 1; i + 1 < w.size(); ++i) {
        const auto p = Number(w[i]);
        if (!p || *p < 0 || *p >= kPatternCount) return fail("order names a pattern 0..9: " + w[i]);
        score.order.push_back(static_cast<uint8_t>(*p));
      }
      // Allows at most 49 entries, so the 51-byte list always ends with at least two loop bytes.
      if (score.order.size() + 1 > kOrderBytes - 1) return fail("order list too long");
    } else if (w[0] == "pattern") {
      open_instrument = nullptr;
      if (auto f = close_pattern()) return f;
      const auto p = w.size() >= 2 ? Number(w[1]) : std::nullopt;
      if (!p || *p < 0 || *p >= kPatternCount || score.patterns.count(*p))
        return fail("pattern needs a new number 0..9");
      open_pattern = &score.patterns[*p];
      // Zero is an empty cell in both bytes. The fixed size is what Assemble counts on when it
      // copies the pattern whole.
      open_pattern->assign(kPatternBytes, 0);
      next_row = 0;
      pattern_line = number;
    } else if (w[0] == "row") {
      // The column header: it must name the channels, in order.
      std::vector<std::string> names;
      std::stringstream cells(text);
      std::string cell;
      std::getline(cells, cell, '|');
      // What precedes the first bar is the "row" label and is dropped; empty pieces are skipped,
      // so extra bars do no harm here.
      while (std::getline(cells, cell, '|'))
        if (!Trim(cell).empty()) names.push_back(Trim(cell));
      if (names != score.channels) return fail("column header does not match the channels line");
    } else if (open_pattern != nullptr && Number(w[0].substr(0, w[0].find('|')))) {
      if (score.channels.empty()) return fail("rows before the channels line");
      std::stringstream cells(text);
      std::string cell;
      std::getline(cells, cell, '|');
      // Rows must come in order with no gaps or repeats. The second test stops a row 64, which
      // would match next_row after a full pattern and be written past its end.
      if (*Number(Trim(cell)) != next_row || next_row >= kRows)
        return fail("expected row " + std::to_string(next_row));
      int channel = 0;
      while (std::getline(cells, cell, '|')) {
        if (Trim(cell).empty() && channel == kChannels) continue;  // trailing bar
        if (channel >= kChannels) return fail("more than nine cells");
        uint8_t note = 0, effect = 0;
        if (!ParseCell(score, cell, note, effect, error)) return fail(error);
        // Row 2, channel 3 goes to (2 * 9 + 3) * 2 = 42, with its effect at 43.
        const size_t at = static_cast<size_t>((next_row * kChannels + channel) * 2);
        (*open_pattern)[at] = note;
        (*open_pattern)[at + 1] = effect;
        ++channel;
      }
      if (channel != kChannels) return fail("a row has nine cells");
      ++next_row;
    } else {
      return fail("cannot read: " + text);
    }
  }
  // The checks below concern the whole score, so their failures are reported one line past the
  // end.
  ++number;
  if (auto f = close_pattern()) return f;
  // The player gives channel i instrument i when it starts.
  for (int i = 0; i < kChannels; ++i)
    if (!score.instruments.count(i)) return fail("instruments 0..8 start the nine channels");
  if (score.order.empty()) return fail("no order list");
  // Checked only now because the order line may stand before the patterns it names.
  for (uint8_t p : score.order)
    if (!score.patterns.count(p)) return fail("order names unwritten pattern " + std::to_string(p));
  return std::nullopt;
}

// Packs the flags and the multiplier as the OPL2's 20h registers hold them: tremolo and sustain
// with mult 2 give A2h.
uint8_t Character(const Operator& op) {
  return static_cast<uint8_t>((op.tremolo << 7) | (op.vibrato << 6) | (op.sustain << 5) |
                              (op.ksr << 4) | op.mult);
}

// Quirk: HSC stores the two key-scale bits with bit 7 exclusive-ored with bit 6
// (the player undoes it on load); the same exchange turns the chip's value into
// the stored one. The chip's bits 7-6 are 00, 10, 01, 11 for 0, 1.5, 3, 6 dB/oct.
uint8_t Level(const Operator& op) {
  static const uint8_t kKslBits[4] = {0x00, 0x80, 0x40, 0xC0};
  const uint8_t chip = static_cast<uint8_t>(kKslBits[op.ksl] | op.tl);
  // Copies bit 6 onto bit 7 by exclusive or: ksl 2 turns from 40h to C0h and ksl 3 from C0h to
  // 40h, while 0 and 1 stay as they are. The tl bits are untouched.
  return static_cast<uint8_t>(chip ^ ((chip & 0x40) << 1));
}

// Lays out the 13107 bytes: instruments, order list, patterns. It checks nothing itself; indexes
// and lengths fit because Parse refused all others. Instruments and patterns the score does not
// define stay zero.
std::vector<uint8_t> Assemble(const Score& score) {
  std::vector<uint8_t> m(kModuleBytes, 0);
  for (const auto& [index, ins] : score.instruments) {
    uint8_t* b = &m[static_cast<size_t>(index * kInstrumentBytes)];
    // Each pair of operator bytes has the carrier first, the reverse of the score's usual naming
    // of mod before car.
    b[0] = Character(ins.car);
    b[1] = Character(ins.mod);
    b[2] = Level(ins.car);
    b[3] = Level(ins.mod);
    b[4] = static_cast<uint8_t>(ins.car.ar << 4 | ins.car.dr);
    b[5] = static_cast<uint8_t>(ins.mod.ar << 4 | ins.mod.dr);
    b[6] = static_cast<uint8_t>(ins.car.sl << 4 | ins.car.rr);
    b[7] = static_cast<uint8_t>(ins.mod.sl << 4 | ins.mod.rr);
    // Feedback sits in bits 3-1 and the connection in bit 0: feedback 5 with additive gives 0Bh.
    b[8] = static_cast<uint8_t>(ins.feedback << 1 | (ins.additive ? 1 : 0));
    b[9] = static_cast<uint8_t>(ins.car.wave);
    b[10] = static_cast<uint8_t>(ins.mod.wave);
    // The fine value goes in the high four bits: 3 becomes 30h.
    b[11] = static_cast<uint8_t>(ins.fine << 4);
  }
  for (int i = 0; i < kOrderBytes; ++i)
    m[static_cast<size_t>(kOrderOffset + i)] =
        i < static_cast<int>(score.order.size()) ? score.order[static_cast<size_t>(i)] : kOrderLoop;
  // Pattern 9 starts at 1587 + 9 * 1152 = 11955 and ends at 13107, exactly the end of the module.
  for (const auto& [p, bytes] : score.patterns)
    std::copy(bytes.begin(), bytes.end(), m.begin() + kPatternOffset + p * kPatternBytes);
  return m;
}

// The generated static_assert stops the build if the header's size and this module's differ. A
// path that cannot be opened leaves the stream failed, so the writes do nothing and the result is
// false.
bool WriteCpp(const std::string& path, const std::string& score_path, const std::vector<uint8_t>& m) {
  std::ofstream out(path, std::ios::trunc);
  out << "// Generated by hsc_assemble from " << score_path << ": edit the score, not this file.\n"
      << "#include \"content/intro_module.h\"\n\n"
      << "static_assert(kIntroModuleBytes == " << m.size() << ");\n\n"
      << "const uint8_t IntroModule[kIntroModuleBytes + 1] = {\n";
  char hex[8];
  for (size_t i = 0; i < m.size(); ++i) {
    std::snprintf(hex, sizeof hex, "0x%02X,", m[i]);
    out << (i % 16 == 0 ? "  " : " ") << hex << (i % 16 == 15 ? "\n" : "");
  }
  // 13107 leaves a last line of three bytes, which the loop does not end, hence the leading
  // newline.
  out << "\n  0x00,  // filler\n};\n";
  return static_cast<bool>(out);
}

}  // namespace

// Exits with 2 for wrong usage and 1 for a file or score that fails. Outputs are opened only after
// the score has parsed, so a faulty score leaves earlier results as they were.
int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: hsc_assemble SCORE OUT.cpp [OUT.hsc]\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "hsc_assemble: cannot read %s\n", argv[1]);
    return 1;
  }
  Score score;
  if (const auto failure = Parse(in, score)) {
    std::fprintf(stderr, "%s:%d: %s\n", argv[1], failure->line, failure->reason.c_str());
    return 1;
  }
  const std::vector<uint8_t> module = Assemble(score);
  if (!WriteCpp(argv[2], argv[1], module)) {
    std::fprintf(stderr, "hsc_assemble: cannot write %s\n", argv[2]);
    return 1;
  }
  // The raw file gets the module alone, without the filler byte that the C++ array carries.
  if (argc == 4) {
    std::ofstream hsc(argv[3], std::ios::binary | std::ios::trunc);
    hsc.write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
    if (!hsc) {
      std::fprintf(stderr, "hsc_assemble: cannot write %s\n", argv[3]);
      return 1;
    }
  }
  return 0;
}
