#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Runs one headless scenario and compares what it produced with what is expected.
#
#   tests/run_scenario.sh BINARY DIR/NAME.script
#
# Beside NAME.script stand:
#   NAME.expected/  the files the run must produce (required), compared as below
#   NAME.setup      optional bash, sourced in the empty working folder before the run;
#                   it may plant files, export variables for the program, set `run_prefix`
#                   (an array: a command the program runs under) or call `skip REASON`
#   NAME.check      optional bash, sourced in the working folder after the run; it may
#                   write more files into "$out" to be compared
#
# The program runs in a fresh working folder ($work) as
#   BINARY --headless=NAME.script --snapshots=$out --trace=$out/trace.raw
# and $out then holds:
#   SNAP.txt   every snapshot the script took, and final.txt
#   trace      the trace without its times, each run of equal lines as one "LINE xN"
#   status     the exit status
#   files      what is left in the working folder, one name a line
# Each file F in NAME.expected/ is compared with $out:
#   trace*     an excerpt: its lines must stand in $out/trace as one unbroken block
#   same       lines "A B": snapshots A.txt and B.txt must show the same cells, characters
#              and attributes, and the same DAC (the cursor line is not compared)
#   otherwise  $out/F must equal F (diff -u)
# Exit status: 0 when all match, 1 when one does not, 77 for a skipped scenario.
set -uo pipefail

binary=$(realpath "$1")
script=$(realpath "$2")
name=$(basename "$script" .script)
here=$(dirname "$script")
expected="$here/$name.expected"

root=$(mktemp -d "${TMPDIR:-/tmp}/gvh-scenario-$name.XXXXXX")
chmod 755 "$root"
work="$root/work"
out="$root/out"
mkdir -m 777 "$work" "$out"
cleanup() { chmod -R u+rwx "$root" 2>/dev/null; rm -rf "$root"; }
trap cleanup EXIT

skip() { echo "SKIPPED: $name: $*"; exit 77; }
fail=0
mismatch() { echo "MISMATCH: $name: $*"; fail=1; }

[ -d "$expected" ] || { echo "no $expected"; exit 1; }
run_prefix=()
cd "$work" || exit 1
if [ -f "$here/$name.setup" ]; then
  # shellcheck source=/dev/null
  source "$here/$name.setup"
fi

"${run_prefix[@]}" "$binary" --headless="$script" --snapshots="$out" --trace="$out/trace.raw" \
  >"$root/stdout" 2>"$root/stderr"
echo $? >"$out/status"
cd "$work" || exit 1
if [ -f "$here/$name.check" ]; then
  # shellcheck source=/dev/null
  source "$here/$name.check"
fi

cut -d' ' -f2- "$out/trace.raw" 2>/dev/null |
  awk 'NR > 1 && $0 != last { print (n > 1 ? last " x" n : last); n = 0 }
       { last = $0; n++ }
       END { if (n) print (n > 1 ? last " x" n : last) }' >"$out/trace"
(cd "$work" && find . -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort) >"$out/files"

# True when the lines of file $1 stand as one unbroken block in file $2.
contains_block() {
  awk 'NR == FNR { want[++n] = $0; next }
       { line[++m] = $0 }
       END {
         for (s = 1; s + n - 1 <= m; s++) {
           ok = 1
           for (i = 1; i <= n && ok; i++) if (line[s + i - 1] != want[i]) ok = 0
           if (ok) exit 0
         }
         exit 1
       }' "$1" "$2"
}

for want in "$expected"/*; do
  file=$(basename "$want")
  case "$file" in
    trace*)
      contains_block "$want" "$out/trace" || mismatch "$file is not one block of the trace"
      ;;
    same)
      while read -r a b; do
        [ -n "$a" ] || continue
        if [ ! -f "$out/$a.txt" ] || [ ! -f "$out/$b.txt" ]; then
          mismatch "no snapshot $a or $b"
        elif ! diff -u <(sed '1,/^rows$/d' "$out/$a.txt") <(sed '1,/^rows$/d' "$out/$b.txt") >"$root/diff"; then
          mismatch "snapshots $a and $b differ"
          head -20 "$root/diff"
        fi
      done <"$want"
      ;;
    *)
      if [ ! -f "$out/$file" ]; then
        mismatch "the run made no $file"
      elif ! diff -u "$want" "$out/$file" >"$root/diff"; then
        mismatch "$file differs"
        head -40 "$root/diff"
      fi
      ;;
  esac
done

if [ "$fail" -ne 0 ]; then
  echo "--- standard error of the run:"
  head -20 "$root/stderr"
  if [ -n "${GVH_KEEP_SCENARIO:-}" ]; then
    mkdir -p "$GVH_KEEP_SCENARIO/$name" && cp -r "$out/." "$GVH_KEEP_SCENARIO/$name/"
    echo "output kept in $GVH_KEEP_SCENARIO/$name"
  fi
fi
exit "$fail"
