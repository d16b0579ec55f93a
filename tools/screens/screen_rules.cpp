// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "screens/screen_rules.h"

#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace {

// Checks a stored text screen cell by cell against fixed layout rules and reports the first broken
// one as a row, a column and a sentence. CheckScreen tests the header, then the limits that hold
// for every cell, and then hands over to one function per screen kind, which goes down the rows
// through small checkers for lines, boxes, lettering and credits. Each checker returns an empty
// Result when its cells pass, so callers chain them and stop at the first filled one.
// CheckSameLogo stands apart and compares two screens.
constexpr uint8_t kSpace = 32, kUnderscore = 95, kSquare = 254, kHorizontal = 196;
constexpr uint8_t kBlankAttribute = 0x0F;  // white on black
constexpr int kBlack = 0, kRed = 4, kBrown = 6, kLightGrey = 7, kDarkGrey = 8, kLightRed = 12,
              kWhite = 15;

// The attribute holds the foreground in bits 0-3 and the background in bits 4-6: 0x4C is light red
// (12) on red (4). background() drops bit 7, so CheckScreen has to test that bit by itself.
struct Cell {
  uint8_t code;
  uint8_t attribute;
  int foreground() const { return attribute & 15; }
  int background() const { return (attribute >> 4) & 7; }
};

// Rows and columns count from 1 and are not range-checked. Cells take two bytes each after the
// 6-byte header: row 2, column 1 starts at 6 + 80 * 2 = 166, and row 25, column 80 ends at byte
// 4005, the last of the image.
Cell At(ScreenImage image, int row, int column) {
  const size_t at = 6 + static_cast<size_t>(((row - 1) * 80 + (column - 1)) * 2);
  return {image[at], image[at + 1]};
}

bool OneOf(int value, std::initializer_list<int> allowed) {
  for (int a : allowed) {
    if (value == a) return true;
  }
  return false;
}

// The space belongs to the set because the gaps between strokes are checked like any other cell of
// the logo.
bool IsLogoCode(uint8_t code) {
  return code == kSpace || code == 176 || code == 177 || code == 178 ||
         (code >= 219 && code <= 223) || code == kSquare;
}

using Result = std::optional<Violation>;

Result Fail(int row, int column, std::string rule) { return Violation{row, column, std::move(rule)}; }

// Both ends are inclusive, and a range with from > to passes. The whole attribute is compared, so
// a space in another foreground fails even though it looks the same.
Result Blank(ScreenImage image, int row, int from, int to) {
  for (int c = from; c <= to; ++c) {
    const Cell cell = At(image, row, c);
    if (cell.code != kSpace || cell.attribute != kBlankAttribute) {
      return Fail(row, c, "must be blank: a space, white on black");
    }
  }
  return std::nullopt;
}

Result BlankRows(ScreenImage image, int first, int last) {
  for (int r = first; r <= last; ++r) {
    if (Result v = Blank(image, r, 1, 80)) return v;
  }
  return std::nullopt;
}

// One cell of a line drawing: its character and foreground, on black.
Result Stroke(ScreenImage image, int row, int column, uint8_t code, int foreground,
              std::string_view what) {
  const Cell cell = At(image, row, column);
  if (cell.code != code) {
    return Fail(row, column, std::string(what) + ": must be character " + std::to_string(code) +
                                 ", is " + std::to_string(cell.code));
  }
  if (cell.foreground() != foreground || cell.background() != kBlack) {
    return Fail(row, column, std::string(what) + ": must be colour " + std::to_string(foreground) +
                                 " on black");
  }
  return std::nullopt;
}

// 80 x character 196: white at the two ends, light grey next to them, dark grey between.
Result Rule(ScreenImage image, int row) {
  for (int c = 1; c <= 80; ++c) {
    const int shade = (c == 1 || c == 80) ? kWhite : (c == 2 || c == 79) ? kLightGrey : kDarkGrey;
    if (Result v = Stroke(image, row, c, kHorizontal, shade, "full-width rule")) return v;
  }
  return std::nullopt;
}

// A full-width box outline on two rows, lit from the top left and the bottom right.
Result Box(ScreenImage image, int row) {
  // The box takes up this row and the next, so a caller's following check starts two rows further
  // down.
  for (int c = 1; c <= 80; ++c) {
    const uint8_t top = c == 1 ? 218 : c == 80 ? 191 : kHorizontal;
    const int top_shade = c == 1 ? kWhite : (c == 2 || c == 80) ? kLightGrey : kDarkGrey;
    if (Result v = Stroke(image, row, c, top, top_shade, "box outline top")) return v;
  }
  for (int c = 1; c <= 80; ++c) {
    const uint8_t bottom = c == 1 ? 192 : c == 80 ? 217 : kHorizontal;
    const int bottom_shade = c == 80 ? kWhite : (c == 1 || c == 79) ? kLightGrey : kDarkGrey;
    if (Result v = Stroke(image, row + 1, c, bottom, bottom_shade, "box outline bottom")) return v;
  }
  return std::nullopt;
}

// Logo lettering: shade and block characters in the logo's colours.
Result Lettering(ScreenImage image, int first_row, bool rule_edges) {
  // Lettering is six rows high. Backgrounds are not tested here, since CheckScreen has already
  // limited them to black, red and brown.
  for (int r = first_row; r < first_row + 6; ++r) {
    const bool edge = rule_edges && (r == first_row || r == first_row + 5);
    for (int c = 1; c <= 80; ++c) {
      const Cell cell = At(image, r, c);
      // The skip also bypasses the colour list below, so a filler cell may be light grey, which a
      // stroke may not. Whether it sits in a real gap of the logo is tested in CheckSameLogo.
      if (edge && cell.code == kHorizontal) continue;
      if (!IsLogoCode(cell.code)) {
        return Fail(r, c, "logo lettering uses only characters 176-178, 219-223 and 254, not " +
                              std::to_string(cell.code));
      }
      // A space shows no foreground, so its foreground is left free here.
      if (cell.code != kSpace &&
          !OneOf(cell.foreground(), {kLightRed, kRed, kBrown, kDarkGrey, kWhite})) {
        return Fail(r, c, "logo lettering is light red, red, brown, dark grey or white");
      }
    }
  }
  return std::nullopt;
}

// Ornament runs at the given column ranges, blank elsewhere on the row.
Result Ornaments(ScreenImage image, int row, std::initializer_list<std::pair<int, int>> runs,
                 std::initializer_list<int> codes) {
  for (int c = 1; c <= 80; ++c) {
    bool inside = false;
    // Runs include both end columns: {5, 9} covers five cells. Inside a run a space fails unless
    // codes lists it, and the colours are held only to the general limits in CheckScreen.
    for (const auto& run : runs) inside = inside || (c >= run.first && c <= run.second);
    if (!inside) {
      if (Result v = Blank(image, row, c, c)) return v;
    } else if (!OneOf(At(image, row, c).code, codes)) {
      return Fail(row, c, "ornament cell must be one of its ornament characters");
    }
  }
  return std::nullopt;
}

// Spaced-out lettering between two squares: a space after every letter and square;
// must_hold, unless 0, is a character the line must contain.
Result SpacedLine(ScreenImage image, int row, int left, int right, bool dark_grey,
                  uint8_t must_hold) {
  if (Result v = Blank(image, row, 1, left - 1)) return v;
  if (Result v = Blank(image, row, right + 1, 80)) return v;
  // The loop below visits the two squares again as if they were letters, so they also need the
  // line's colour and a space on their inner side.
  for (int c : {left, right}) {
    if (At(image, row, c).code != kSquare) return Fail(row, c, "must be a square (character 254)");
  }
  bool holds = false;
  for (int c = left; c <= right; ++c) {
    const Cell cell = At(image, row, c);
    if (cell.background() != kBlack) return Fail(row, c, "spaced-out line stands on black");
    // Spaces need the black background tested above, but their foreground does not matter.
    if (cell.code == kSpace) continue;
    if (dark_grey && cell.foreground() != kDarkGrey) {
      return Fail(row, c, "spaced-out line must be dark grey");
    }
    // Looking back one cell reports the second of two touching letters. The left square is exempt
    // because the cell before it lies outside the line. Gaps wider than one space pass.
    if (c > left && At(image, row, c - 1).code != kSpace) {
      return Fail(row, c, "spaced-out line needs a space between letters");
    }
    holds = holds || cell.code == must_hold;
  }
  if (must_hold != 0 && !holds) {
    // Appended piece by piece: g++ 12 with LTO misreads the chained + as an overflow.
    std::string reason = "spaced-out line must name the issue ('";
    reason += static_cast<char>(must_hold);
    reason += "')";
    return Fail(row, left, reason);
  }
  return std::nullopt;
}

// A centred credit line inside columns 28-51, spaces on black around and between words.
Result Credit(ScreenImage image, int row, std::string_view exact, std::string_view contains) {
  constexpr int kLeft = 28, kRight = 51;
  if (Result v = Blank(image, row, 1, kLeft - 1)) return v;
  if (Result v = Blank(image, row, kRight + 1, 80)) return v;
  std::string text;
  // Columns start at 28 here, so 0 can stand for "no letter seen yet".
  int first = 0, last = 0;
  for (int c = kLeft; c <= kRight; ++c) {
    const Cell cell = At(image, row, c);
    if (cell.background() != kBlack) return Fail(row, c, "credits stand on black");
    if (cell.code == kSpace) {
      if (cell.attribute != kBlankAttribute) {
        return Fail(row, c, "spaces of the credits must be white on black, where runners pass");
      }
    } else {
      if (first == 0) first = c;
      last = c;
    }
  }
  if (first == 0) return Fail(row, kLeft, "credit line is empty");
  // Inner spaces become part of the text, the margins do not, so exact and contains are compared
  // with the words alone.
  for (int c = first; c <= last; ++c) text += static_cast<char>(At(image, row, c).code);
  // Compares the blank cells on the left with those on the right. A text of odd length cannot
  // split the 24 columns evenly, hence the tolerance of 1: five letters in columns 37-41 leave 9
  // and 10 and pass, while columns 36-40 leave 8 and 11 and fail.
  if (std::abs((first - kLeft) - (kRight - last)) > 1) {
    return Fail(row, first, "credit line must be centred in columns 28-51");
  }
  // An empty exact or contains turns its test off. With both empty, as for row 19 of the title
  // screen, any centred text will do.
  if (!exact.empty() && text != exact) {
    return Fail(row, first, "credit line must read \"" + std::string(exact) + "\"");
  }
  if (!contains.empty() && text.find(contains) == std::string::npos) {
    return Fail(row, first, "credit line must name \"" + std::string(contains) + "\"");
  }
  return std::nullopt;
}

// The text must end by column 80, because At would carry on into the next row. The attribute has
// to be 0x07 exactly.
Result Label(ScreenImage image, int row, int column, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = column + static_cast<int>(i);
    const Cell cell = At(image, row, c);
    if (cell.code != static_cast<uint8_t>(text[i]) || cell.attribute != 0x07) {
      return Fail(row, c, "label \"" + std::string(text) + "\" must be light grey on black here");
    }
  }
  return std::nullopt;
}

// The calls cover rows 1-25 without a gap. Boxes use two rows and lettering six, so moving or
// resizing one part means renumbering those after it; the logo's start row is also fixed in
// CheckSameLogo.
Result TitleRows(ScreenImage image) {
  if (Result v = Box(image, 1)) return v;
  if (Result v = Lettering(image, 3, false)) return v;
  if (Result v = Ornaments(image, 9, {{5, 9}, {72, 76}}, {220, 223})) return v;
  if (Result v = SpacedLine(image, 10, 10, 71, false, '2')) return v;
  if (Result v = Box(image, 11)) return v;
  if (Result v = BlankRows(image, 13, 16)) return v;
  if (Result v = Credit(image, 17, "Glimmervoxhaven Issue #2", "")) return v;
  if (Result v = Credit(image, 18, "", "Vexel")) return v;
  if (Result v = Credit(image, 19, "", "")) return v;
  if (Result v = BlankRows(image, 20, 24)) return v;
  return Rule(image, 25);
}

Result FrameRows(ScreenImage image) {
  if (Result v = Lettering(image, 1, true)) return v;
  if (Result v = Label(image, 7, 1, "TITLE")) return v;
  if (Result v = Label(image, 7, 40, "AUTHOR")) return v;
  // Starts after the five letters of TITLE and steps over AUTHOR in columns 40-45. The spaces up
  // to column 39 must be light grey like the labels, those from column 46 on white.
  for (int c = 6; c <= 80; ++c) {
    if (c >= 40 && c <= 45) continue;
    const Cell cell = At(image, 7, c);
    const uint8_t attribute = c <= 45 ? 0x07 : 0x0F;
    if (cell.code != kSpace || cell.attribute != attribute) {
      return Fail(7, c, c <= 45 ? "must be a space, light grey on black"
                                : "must be a space, white on black");
    }
  }
  if (Result v = Rule(image, 8)) return v;
  if (Result v = BlankRows(image, 9, 24)) return v;
  return Rule(image, 25);
}

// Holds two blocks of lettering, rows 6-11 and 13-18. Only the first is compared with the title's
// logo in CheckSameLogo.
Result ClosingRows(ScreenImage image) {
  if (Result v = BlankRows(image, 1, 2)) return v;
  if (Result v = SpacedLine(image, 3, 16, 64, true, 0)) return v;
  if (Result v = BlankRows(image, 4, 4)) return v;
  if (Result v = Ornaments(image, 5, {{5, 10}, {71, 76}}, {220, 223, 254})) return v;
  if (Result v = Lettering(image, 6, false)) return v;
  if (Result v = Ornaments(image, 12, {{4, 9}, {72, 77}}, {220, 223, 254})) return v;
  if (Result v = Lettering(image, 13, false)) return v;
  if (Result v = Ornaments(image, 19, {{5, 10}, {71, 76}}, {220, 223, 254})) return v;
  if (Result v = BlankRows(image, 20, 20)) return v;
  if (Result v = SpacedLine(image, 21, 20, 60, true, '2')) return v;
  return BlankRows(image, 22, 25);
}

// The low byte comes first: 4000 is stored as 160, 15, which gives 160 + 15 * 256.
int Le16(ScreenImage image, size_t at) { return image[at] | (image[at + 1] << 8); }

}  // namespace

std::optional<Violation> CheckScreen(ScreenKind kind, ScreenImage image) {
  const struct {
    size_t offset;
    int value;
    const char* name;
  } header[] = {{0, 80, "width"}, {2, 25, "height"}, {4, 4000, "cell byte count"}};
  for (const auto& field : header) {
    const int value = Le16(image, field.offset);
    if (value != field.value) {
      return Fail(0, 0, std::string("header ") + field.name + " must be " +
                            std::to_string(field.value) + ", is " + std::to_string(value));
    }
  }
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const Cell cell = At(image, r, c);
      // Must come before the background test, because background() masks this bit away: 0xC0 would
      // pass there as red (4).
      if ((cell.attribute & 0x80) != 0) {
        return Fail(r, c, "attribute bit 7 set (a bright background): backgrounds are 0-7");
      }
      if (!OneOf(cell.background(), {kBlack, kRed, kBrown})) {
        return Fail(r, c, "background " + std::to_string(cell.background()) +
                              " not allowed: only black (0), red (4) and brown (6)");
      }
      if (!OneOf(cell.foreground(), {kRed, kBrown, kLightGrey, kDarkGrey, kLightRed, kWhite})) {
        return Fail(r, c, "foreground " + std::to_string(cell.foreground()) +
                              " not allowed: only 4, 6, 7, 8, 12 and 15");
      }
      if (kind == ScreenKind::kTitle && r >= 13 && cell.code == kUnderscore) {
        return Fail(r, c, "underscore (character 95) on rows 13-25, where the runners erase it");
      }
    }
  }
  // From here on all cells are known to use the permitted colours, which is why the row checks can
  // leave many colours untested.
  switch (kind) {
    case ScreenKind::kTitle: return TitleRows(image);
    case ScreenKind::kFrame: return FrameRows(image);
    case ScreenKind::kClosing: return ClosingRows(image);
  }
  return std::nullopt;
}

// Assumes nothing about the order of the two screens' own checks. Comparing a title with itself or
// another title passes at once.
std::optional<Violation> CheckSameLogo(ScreenImage title, ScreenKind kind, ScreenImage other) {
  if (kind == ScreenKind::kTitle) return std::nullopt;
  const int first_row = kind == ScreenKind::kFrame ? 1 : 6;
  for (int i = 0; i < 6; ++i) {
    const int title_row = 3 + i, row = first_row + i;
    // Both stay 0 when the title row holds only spaces; no column then counts as a gap, and the
    // row must match exactly.
    int first_stroke = 0, last_stroke = 0;
    for (int c = 1; c <= 80; ++c) {
      if (At(title, title_row, c).code != kSpace) {
        if (first_stroke == 0) first_stroke = c;
        last_stroke = c;
      }
    }
    const bool edge = kind == ScreenKind::kFrame && (i == 0 || i == 5);
    for (int c = 1; c <= 80; ++c) {
      const Cell want = At(title, title_row, c), have = At(other, row, c);
      // Only black spaces strictly between the outermost strokes are gaps. With strokes from
      // column 10 to 70, a black space in column 30 must become character 196, while column 5 must
      // stay as it is in the title. A space on red or brown is part of the logo and must match
      // too.
      const bool gap = edge && want.code == kSpace && want.background() == kBlack &&
                       c > first_stroke && c < last_stroke;
      if (gap) {
        if (have.code != kHorizontal || have.background() != kBlack) {
          return Fail(row, c, "gap between the logo's strokes must hold character 196 on black");
        }
      } else if (have.code != want.code || have.attribute != want.attribute) {
        return Fail(row, c, "logo differs from the title screen's (row " +
                                std::to_string(title_row) + ", column " + std::to_string(c) + ")");
      }
    }
  }
  return std::nullopt;
}
