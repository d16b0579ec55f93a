#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
#
# Runs every fuzz target of a GVH_FUZZ build for SECONDS each, one after the
# other, from its seed corpus in fuzz/corpus/NAME (copied: what a run finds
# goes to BUILD/fuzz-corpus/NAME, the tree keeps its small seeds), and says
# how many inputs each ran. A crash leaves its input in BUILD/fuzz-crashes/NAME/
# (to become a unit test once fixed) and makes the status 1.
#   tools/run_fuzz.sh BUILD SECONDS
set -uo pipefail
build=$(cd "$1" && pwd)  # absolute: a target may change its current folder
seconds=$2
here=$(cd "$(dirname "$0")/.." && pwd)
status=0
shopt -s nullglob
targets=("$build"/fuzz_*)
((${#targets[@]})) || { echo "no fuzz targets in $build" >&2; exit 1; }
for target in "${targets[@]}"; do
  [ -x "$target" ] || continue
  name=${target##*/fuzz_}
  corpus="$build/fuzz-corpus/$name"
  crashes="$build/fuzz-crashes/$name"
  mkdir -p "$corpus" "$crashes"
  [ -d "$here/fuzz/corpus/$name" ] && cp -n "$here/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null
  log="$build/fuzz-$name.log"
  "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$crashes/" "$corpus" >"$log" 2>&1
  result=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$result" -eq 0 ]; then
    echo "$name: ${runs:-?} runs in ${seconds} s, no crash"
  else
    echo "$name: FAILED after ${runs:-?} runs (status $result); the input is in $crashes/, the log in $log"
    status=1
  fi
done
exit "$status"
