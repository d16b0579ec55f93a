#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
#
# Runs the test command (`./build.sh test`) N times while stress-ng keeps every
# core busy beside it (`stress-ng --cpu $(nproc)`), as a busy machine would,
# and prints for each run: the result, the wall time, the load average while
# it ran (the 1-minute figure, sampled every 10 s: lowest, mean, highest) and
# the names of the tests that failed. Not part of the test command itself.
#   tests/under_load.sh N
# Each run's whole output is kept in build/under-load/run-I.log (or in
# $UNDER_LOAD_LOGS). stress-ng is installed when missing and this runs as root;
# otherwise the apt-get line is printed. It is stopped on every way out.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: tests/under_load.sh N   (N runs of ./build.sh test)" >&2; exit 2; }

if ! command -v stress-ng >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends stress-ng >/dev/null ||
      { echo "under_load: stress-ng could not be installed" >&2; exit 1; }
  else
    echo "under_load needs stress-ng. Install it with:"
    echo "  sudo apt-get install -y stress-ng"
    exit 1
  fi
fi

logs=${UNDER_LOAD_LOGS:-build/under-load}
mkdir -p "$logs"
logs=$(realpath "$logs")
cores=$(nproc)

stress=""
sampler=""
test_pid=""
stop_all() {
  # The test command (and whatever it started) first, then the sampler and the load.
  if [ -n "$test_pid" ]; then kill -TERM -- "-$test_pid" 2>/dev/null || true; wait "$test_pid" 2>/dev/null || true; fi
  if [ -n "$sampler" ]; then kill "$sampler" 2>/dev/null || true; wait "$sampler" 2>/dev/null || true; fi
  if [ -n "$stress" ]; then
    # The load in its group, workers and all; KILL if it has not gone within 10 s.
    kill -TERM -- "-$stress" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$stress" 2>/dev/null || break; sleep 0.2; done
    kill -KILL -- "-$stress" 2>/dev/null || true
    wait "$stress" 2>/dev/null || true
  fi
  test_pid="" sampler="" stress=""
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The load: one CPU hog a core. Its own time limit is only a backstop, should
# this script itself be killed outright (SIGKILL runs no trap): at most 3 h a run.
setsid stress-ng --cpu "$cores" --timeout "$((runs * 3))h" --quiet &
stress=$!

# Every 10 s, the 1-minute load average, into FILE.
sample_load() {  # FILE
  while :; do
    cut -d' ' -f1 /proc/loadavg >>"$1"
    sleep 10
  done
}

echo "under_load: $runs runs of ./build.sh test beside stress-ng --cpu $cores (logs in $logs)"
passed=0
for ((i = 1; i <= runs; i++)); do
  log="$logs/run-$i.log"
  loads="$logs/run-$i.load"
  : >"$loads"
  sample_load "$loads" &
  sampler=$!
  start=$SECONDS
  status=0
  # Its own process group, so that a way out here ends all it started.
  setsid -w ./build.sh test >"$log" 2>&1 &
  test_pid=$!
  wait "$test_pid" || status=$?
  test_pid=""
  wall=$((SECONDS - start))
  kill "$sampler" 2>/dev/null || true
  wait "$sampler" 2>/dev/null || true
  sampler=""
  load=$(awk 'NR == 1 { lo = hi = $1 } { s += $1; if ($1 < lo) lo = $1; if ($1 > hi) hi = $1 }
              END { if (NR) printf "%.1f / %.1f / %.1f", lo, s / NR, hi; else print "?" }' "$loads")
  # The tests that failed, by the tree whose ctest named them.
  failed=$(awk '/^Test project / { tree = $3; sub(/.*\//, "", tree) }
                /The following tests FAILED:/ { listing = 1; next }
                listing && /^[[:space:]]+[0-9]+ - / { sub(/^[[:space:]]+[0-9]+ - /, ""); sub(/ \(.*\)$/, ""); printf "%s%s:%s", sep, tree, $0; sep = ", "; next }
                listing { listing = 0 }' "$log")
  if [ "$status" -eq 0 ]; then
    result=passed
    passed=$((passed + 1))
  else
    result="FAILED (status $status)"
    [ -n "$failed" ] || failed="no test named: $(grep -v '^\s*$' "$log" | tail -n 1)"
  fi
  printf 'run %d/%d: %s, wall %d:%02d, load (1 min; low / mean / high) %s on %d cores%s\n' \
    "$i" "$runs" "$result" "$((wall / 60))" "$((wall % 60))" "$load" "$cores" "${failed:+, failed: $failed}"
done
echo "under_load: $passed of $runs runs passed"
[ "$passed" -eq "$runs" ]
