// SPDX-License-Identifier: CC-BY-SA-4.0
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "painter/logo.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "painter/lettering.h"

namespace {

// A shadow cast down and right on the sky, then the letters: a black outline, and
// faces shaded from the chrome ramps with a light top-left edge and a dark
// bottom-right one, as if lit from above the viewer's left shoulder.
void PaintText(const std::vector<TextPixel>& text, const std::vector<Sample>& above,
               const Ramps& r, bool chrome, std::vector<uint8_t>& pixels) {
  constexpr int kShadow = 3;
  auto face = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kW && y < kH &&
           text[static_cast<size_t>(y * kW + x)].mark == TextMark::kFace;
  };
  for (int y = kShadow; y < kHorizon; ++y) {
    for (int x = kShadow; x < kW; ++x) {
      const size_t at = static_cast<size_t>(y * kW + x);
      const size_t from = static_cast<size_t>((y - kShadow) * kW + (x - kShadow));
      if (text[at].mark == TextMark::kNone && text[from].mark != TextMark::kNone &&
          above[at].layer == Layer::kSky) {
        pixels[at] = Shade(r.sky, above[at].t * 0.45);
      }
    }
  }
  for (size_t at = 0; at < text.size(); ++at) {
    const int x = static_cast<int>(at % kW), y = static_cast<int>(at / kW);
    const TextPixel& t = text[at];
    if (t.mark == TextMark::kOutline) {
      pixels[at] = 0;
      continue;
    }
    if (t.mark != TextMark::kFace) continue;
    double bevel = 0;
    if (!face(x, y - 1) || !face(x - 1, y)) bevel = 0.22;
    else if (!face(x, y + 1) || !face(x + 1, y)) bevel = -0.18;
    if (!chrome) {
      pixels[at] = Shade(r.issue, 0.25 + 0.75 * (1 - t.height) + bevel);
    } else if (t.height < 0.5) {
      // The sky in the upper half, darkest at the top, white at the horizon line.
      pixels[at] = Shade(r.chrome_top, 0.12 + 0.88 * std::pow(t.height / 0.5, 1.3) + bevel);
    } else {
      // The ground in the lower half: dark copper under the line, gold at the foot.
      pixels[at] = Shade(r.chrome_foot, 0.08 + 0.92 * (t.height - 0.5) / 0.5 + bevel);
    }
  }
}

// A four-pointed star of light: arms fading out from a white centre, shorter up
// and down since the display's rows are taller than its columns are wide.
void Glint(const Ramps& r, int gx, int gy, int arm, std::vector<uint8_t>& pixels) {
  for (int k = -arm; k <= arm; ++k) {
    const double fade = 1 - std::abs(k) / (arm + 1.0);
    const int ky = k * 2 / 3;
    for (const auto& [px, py] : {std::pair{gx + k, gy}, std::pair{gx, gy + ky}}) {
      if (px < 0 || px >= kW || py < 0 || py >= kH) continue;
      pixels[static_cast<size_t>(py * kW + px)] = Shade(r.chrome_top, 0.5 + 0.5 * fade);
    }
  }
  for (const auto& [dx, dy] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{-1, 1}, std::pair{1, 1}}) {
    const int px = gx + dx, py = gy + dy;
    if (px >= 0 && px < kW && py >= 0 && py < kH)
      pixels[static_cast<size_t>(py * kW + px)] = Shade(r.chrome_top, 0.75);
  }
}

// The topmost face pixel in columns from_x to to_x, the leftmost of its row.
std::pair<int, int> TopOfFace(const std::vector<TextPixel>& text, int from_x, int to_x) {
  for (int y = 0; y < kH; ++y)
    for (int x = std::max(0, from_x); x <= std::min(kW - 1, to_x); ++x)
      if (text[static_cast<size_t>(y * kW + x)].mark == TextMark::kFace) return {x, y};
  return {from_x, 0};
}

// The name's width in pixels from the outer edge of its first stroke to that of its
// last, slant included.
double NameWidth(const char* text, const TextStyle& style) {
  return TextWidth(text, style) + 2 * style.stroke + style.slant * 6 * style.unit_y;
}

}  // namespace

Lettering NameLettering() {
  TextStyle name;
  name.unit_x = 2.8;
  name.unit_y = 4.4;
  name.gap = 3.4;
  name.stroke = 3.0;  // strokes six or seven pixels wide
  name.outline = 1.0;
  name.close = 1.6;
  name.slant = 0.12;
  const char* kName = "GLIMMERVOXHAVEN";
  name.left = (kW - NameWidth(kName, name)) / 2 + name.stroke;
  name.top = 8;
  return {kName, name};
}

Lettering IssueLettering() {
  const Lettering name = NameLettering();
  TextStyle issue = name.style;
  issue.unit_x = 2.1;
  issue.unit_y = 2.4;
  issue.gap = 2.4;
  issue.stroke = 1.5;
  issue.outline = 1.5;
  issue.close = 0.8;
  const char* kIssue = "ISSUE #2";
  const double name_right = name.style.left - name.style.stroke + NameWidth(name.text, name.style);
  issue.left = name_right - name.style.stroke - TextWidth(kIssue, issue) - 6;
  issue.top = name.style.top + 6 * name.style.unit_y + 8;
  return {kIssue, issue};
}

void PaintLogo(const Ramps& r, const std::vector<Sample>& above, std::vector<uint8_t>& pixels) {
  const Lettering name = NameLettering(), issue = IssueLettering();
  const auto name_text = RasterText(name.text, name.style, kW, kH);
  const auto issue_text = RasterText(issue.text, issue.style, kW, kH);
  PaintText(name_text, above, r, true, pixels);
  PaintText(issue_text, above, r, false, pixels);

  // Glints where the light catches the chrome: the G's top left shoulder, the top of
  // the last letter, and the issue's end.
  const int name_left = static_cast<int>(name.style.left);
  const auto g = TopOfFace(name_text, name_left, name_left + 8);
  Glint(r, g.first + 2, g.second + 1, 5, pixels);
  const int name_right = static_cast<int>(name.style.left + NameWidth(name.text, name.style));
  const auto n = TopOfFace(name_text, name_right - 8, name_right);
  Glint(r, n.first, n.second + 1, 3, pixels);
  const int issue_right =
      static_cast<int>(issue.style.left + TextWidth(issue.text, issue.style) + issue.style.stroke + 3);
  const auto two = TopOfFace(issue_text, issue_right - 5, issue_right);
  Glint(r, two.first, two.second + 1, 2, pixels);
}

void PaintSignature(const Ramps& r, std::vector<uint8_t>& pixels) {
  // A 3 x 5 hand-set font, one row of bits per line, the leftmost pixel first.
  struct Letter {
    char code;
    const char* rows[5];
  };
  static const Letter kFont[] = {
      {'B', {"XX.", "X.X", "XX.", "X.X", "XX."}}, {'A', {".X.", "X.X", "XXX", "X.X", "X.X"}},
      {'R', {"XX.", "X.X", "XX.", "X.X", "X.X"}}, {'P', {"XX.", "X.X", "XX.", "X..", "X.."}},
      {'I', {"XXX", ".X.", ".X.", ".X.", "XXX"}}, {'X', {"X.X", "X.X", ".X.", "X.X", "X.X"}},
  };
  const char* kTag = "BARBAPIX";
  const int width = 8 * 4 - 1;
  const int left = kW - 3 - width, top = kH - 3 - 5;
  // First a dark shadow one pixel down and right, then the letters over it.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; kTag[i] != 0; ++i) {
      const Letter* letter = nullptr;
      for (const Letter& l : kFont)
        if (l.code == kTag[i]) letter = &l;
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col) {
          if (letter == nullptr || letter->rows[row][col] != 'X') continue;
          const int x = left + i * 4 + col + (pass == 0), y = top + row + (pass == 0);
          pixels[static_cast<size_t>(y * kW + x)] =
              pass == 0 ? Shade(r.pine, 0.0) : Shade(r.sun, 0.5 - 0.06 * row);
        }
    }
}
