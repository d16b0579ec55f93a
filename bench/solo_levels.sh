#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Levels of the intro tune's voices, as an outside player renders them: for each
# group of channels a copy of the score with every other channel blanked is
# assembled with the build's hsc_assemble and rendered once through with adplay;
# the figure is the RMS level over the whole pass in dB of full scale. Then the
# full mix, and the mix over the opening (patterns 0-1, the first 14 s).
# usage: bench/solo_levels.sh [BUILD_DIR] [SCORE]
#        (defaults: build, assets/music/intro-tune.score; needs adplay)
set -euo pipefail
cd "$(dirname "$0")/.."
assemble=$(realpath "${1:-build}")/hsc_assemble
score=$(realpath "${2:-assets/music/intro-tune.score}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Score rows are "NN | cell | ... | cell"; cells of channels not kept become "...".
blank_except() {  # keep="name name..." < score > score
  awk -v keep="$1" '
    BEGIN { n = split(keep, k, " "); for (i = 1; i <= n; i++) kept[k[i]] = 1 }
    $1 == "channels" { for (i = 2; i <= NF; i++) name[i - 1] = $i }
    /^[0-9][0-9] *\|/ {
      cells = split($0, c, "|"); line = c[1]
      for (i = 2; i <= cells; i++) line = line "|" ((i - 1) in name && !(name[i - 1] in kept) ? " ...       " : c[i])
      print line; next
    }
    { print }'
}

# RMS in dB of full scale of a 16-bit WAV's samples from frame FROM to frame TO
# (0 for the end). adplay writes a plain 44-byte header.
level() {  # file from to
  tail -c +45 "$1" | od -An -v -t d2 -w4 |
    awk -v from="$2" -v to="$3" '
      NR > from && (to == 0 || NR <= to) { s += $1 * $1 + $2 * $2; n += 2 }
      END { if (s == 0) print "silent"; else printf "%.1f dB\n", 10 * log(s / n / 1073741824) / log(10) }'
}

render() {  # score-file wav-file
  "$assemble" "$1" "$work/unused.cpp" "$work/tune.hsc"
  adplay -O disk -d "$2" -o -q "$work/tune.hsc" >/dev/null 2>&1
}

groups=("lead:lead" "echo:echo" "bass:bass" "arpeggio:arp" "pads:pad-a pad-b" "drums:kick snare hat")
for g in "${groups[@]}"; do
  blank_except "${g#*:}" <"$score" >"$work/solo.score"
  render "$work/solo.score" "$work/solo.wav"
  printf '%-10s %s\n' "${g%%:*}" "$(level "$work/solo.wav" 0 0)"
done
render "$score" "$work/mix.wav"
printf '%-10s %s\n' "mix" "$(level "$work/mix.wav" 0 0)"
# Two patterns of 128 ticks at 18.2 Hz, in frames at adplay's 44 100 Hz.
opening=$(awk 'BEGIN { printf "%d", 256 * 65536 / 1193182 * 44100 }')
printf '%-10s %s\n' "opening" "$(level "$work/mix.wav" 0 "$opening")"
printf '%-10s %s\n' "after" "$(level "$work/mix.wav" "$opening" 0)"
