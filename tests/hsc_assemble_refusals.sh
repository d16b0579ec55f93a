#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The score assembler refuses scores that would not make the stored module:
# each case edits the real score one way and must fail with its reason.
# Usage: hsc_assemble_refusals.sh HSC_ASSEMBLE SCORE
set -u
tool=$1
score=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 passed=0

expect_refusal() {  # reason, sed program
  local reason=$1 program=$2
  sed -e "$program" "$score" >"$work/bad.score"
  if "$tool" "$work/bad.score" "$work/out.cpp" 2>"$work/err"; then
    echo "accepted, expected a refusal: $reason"; failed=$((failed + 1)); return
  fi
  if ! grep -qF "$reason" "$work/err"; then
    echo "refused for another reason than '$reason':"; cat "$work/err"; failed=$((failed + 1)); return
  fi
  passed=$((passed + 1))
}

"$tool" "$score" "$work/out.cpp" "$work/out.hsc" || { echo "the real score is refused"; exit 1; }
[ "$(stat -c %s "$work/out.hsc")" -eq 13107 ] || { echo "the module is not 13 107 bytes"; exit 1; }
expect_refusal "a pattern needs rows 00 to 63" '/^pattern 2 /,/^63 /{/^63 /d}'
expect_refusal "expected row 4" '0,/^04  |/{/^04  |/d}'
expect_refusal "not a playable pitch: 'H-4'" '0,/^00  | A-4/s/^00  | A-4/00  | H-4/'
expect_refusal "not a playable pitch: 'C-0'" '0,/^00  | A-4/s/^00  | A-4/00  | C-0/'
expect_refusal "unknown instrument" 's/@fm-snare/@nope/'
expect_refusal "pattern breaks and jumps are not allowed" '0,/^00  | A-4     /s/^00  | A-4     /00  | A-4 x01 /'
expect_refusal "order names unwritten pattern 9" 's/^order 0 1 2/order 9 1 2/'
expect_refusal "instruments 0..8 start the nine channels" 's/^instrument 8 fm-hat/instrument 20 fm-hat/'
expect_refusal "a row has nine cells" '0,/^00  |/s/^\(00  |[^|]*|\)[^|]*|/\1/'
expect_refusal "operator setting out of range: tl=64" '0,/tl=30/s/tl=30/tl=64/'
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
