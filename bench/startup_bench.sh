#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Start-up costs, printed (never asserted): the CPU time of `--version` (user +
# system, the mean of RUNS runs) and the wall time from start to the first
# window on an X server of its own (Xvfb; the window mapped, as xdotool sees
# it), for the program and, side by side, for Debian's DOSBox when installed
# (its own `-version`, and its start to its window with nothing to run).
#   bench/startup_bench.sh GLIMMERVOXHAVEN [RUNS]
set -euo pipefail
bin=$(realpath "$1")
runs=${2:-50}
work=$(mktemp -d)
xvfb=""
cleanup() { [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

cpu_ms() {  # command...: mean CPU milliseconds of one run
  local start end me=$BASHPID  # this shell, whose waited-for children's times add up
  start=$(awk '{print $14 + $15 + $16 + $17}' /proc/$me/stat)
  for _ in $(seq "$runs"); do "$@" >/dev/null 2>&1 || true; done
  end=$(awk '{print $14 + $15 + $16 + $17}' /proc/$me/stat)
  awk -v t="$((end - start))" -v hz="$(getconf CLK_TCK)" -v n="$runs" 'BEGIN { printf "%.1f", t * 1000 / hz / n }'
}

first_window_ms() {  # xdotool-search-options command...: wall milliseconds from start to its window
  local search=$1; shift
  local start now pid window=""
  start=$(date +%s%N)
  SDL_AUDIODRIVER=dummy "$@" >/dev/null 2>&1 &
  pid=$!
  while [ $(( $(date +%s%N) - start )) -lt 20000000000 ]; do  # at most 20 s
    window=$(eval "xdotool search --onlyvisible $search" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.005
  done
  now=$(date +%s%N)
  kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
  [ -n "$window" ] || { echo "n/a"; return; }
  echo $(( (now - start) / 1000000 ))
}

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"

ours_cpu=$(cpu_ms "$bin" --version)
ours_window=$(first_window_ms "--class org.glimmervoxhaven.Issue2" "$bin" --window --mute)
echo "glimmervoxhaven --version: ${ours_cpu} ms CPU (mean of $runs); start to first window: ${ours_window} ms"
echo "  libraries loaded at start (ldd): $(ldd "$bin" | wc -l)"
if command -v dosbox >/dev/null; then
  mkdir -p "$work/home"
  dosbox_cpu=$(HOME="$work/home" cpu_ms dosbox -version)
  dosbox_window=$(HOME="$work/home" first_window_ms "--name DOSBox" dosbox -noconsole)
  echo "dosbox -version:           ${dosbox_cpu} ms CPU (mean of $runs); start to first window: ${dosbox_window} ms"
  awk -v a="$ours_cpu" -v b="$dosbox_cpu" 'BEGIN { if (b > 0) printf "  --version CPU: %.2f x DOSBox'"'"'s\n", a / b }'
  [[ $ours_window =~ ^[0-9]+$ && $dosbox_window =~ ^[0-9]+$ ]] &&
    awk -v a="$ours_window" -v b="$dosbox_window" 'BEGIN { if (b > 0) printf "  start to first window: %.2f x DOSBox'"'"'s\n", a / b }'
else
  echo "dosbox is not installed (Debian's package: dosbox): no side-by-side figures"
fi
