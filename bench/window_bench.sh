#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Figures for the window front-end, under an Xvfb of its own (no window manager):
#   - CPU of the idle main menu: percent of one core over ten seconds, without a
#     sound device and with SDL's disk driver standing in for one (the FM chip
#     is then emulated in real time), with each FM core (--opl=nuked, woody);
#   - time from the start of the process to the first frame presented (five runs);
#   - the start-up: the longest time without a frame in the first second after
#     the first frame, every frame presented, over 50 runs with SDL's default
#     sound device (whatever this machine has) and 50 with the disk driver;
#   - peak memory (resident set) of a run that idles in the main menu;
#   - the presented frame rate when every frame is presented, against 70.086 Hz.
# The main menu is reached as a person reaches it: the intro runs, a key passes
# the title screen when there is one, and the window must show the menu.
# usage: bench/window_bench.sh [BUILD_DIR]   (default: build; it needs glimmervoxhaven and window_probe)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
bin=$build/glimmervoxhaven
probe=$build/window_probe
work=$(mktemp -d)
xvfb=""
app=""
cleanup() {
  if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then kill "$app" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The main menu as it must look, and the key that reaches it.
mkdir -p "$work/refs"
headless() { (cd "$work" && "$bin" --headless=<(printf '%s\n' "$@") --snapshots=refs 2>/dev/null) || true; }
headless idle "snap first" "key ESC"
to_menu=()
if ! grep -q "Texts And Stories" "$work/refs/first.txt"; then
  to_menu=(Return)
  headless idle "key ENTER" idle "snap first" "key ESC"
fi

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"

stat_of() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# One run: [menu] waits for the main menu, measures CPU over `span` seconds, ends with SIGTERM.
run() {  # name menu|now span [VAR=value... --option...]
  local name=$1 when=$2 span=$3
  shift 3
  local envs=() opts=()
  for a in "$@"; do if [[ $a == --* ]]; then opts+=("$a"); else envs+=("$a"); fi; done
  local start_us
  start_us=$(($(date +%s%N) / 1000))
  (cd "$work" && exec env GVH_WINDOW_STATS="$work/$name.stats" "${envs[@]}" "$bin" --window "${opts[@]}" 2>>"$work/stderr") &
  app=$!
  local wid
  wid=$("$probe" find "Glimmervoxhaven Issue #2" 20)
  if [ "$when" = menu ]; then
    if [ ${#to_menu[@]} -gt 0 ]; then
      "$probe" match "$wid" "$work/refs/first.png" 120 2>/dev/null || true  # the title screen
      xdotool windowfocus --sync "$wid" key "${to_menu[@]}"
    fi
    "$probe" match "$wid" "$work/refs/first.png" 120 || { echo "the main menu never showed" >&2; exit 1; }
    sleep 1
  fi
  local a b
  a=$(cpu_ticks "$app")
  sleep "$span"
  b=$(cpu_ticks "$app")
  kill "$app"
  wait "$app" || true
  app=""
  echo "start_unix_us $start_us" >>"$work/$name.stats"
  echo "cpu_ticks $((b - a))" >>"$work/$name.stats"
}

hz=$(getconf CLK_TCK)
percent() { awk -v t="$(stat_of cpu_ticks "$work/$1.stats")" -v hz="$hz" -v s="$2" 'BEGIN { printf "%.2f", 100 * t / hz / s }'; }
run idle menu 10
idle_cpu=$(percent idle 10)
run sound menu 10 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
sound_cpu=$(percent sound 10)
run woody menu 10 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null --opl=woody
woody_cpu=$(percent woody 10)

firsts=()
for i in 1 2 3 4 5; do
  run "first$i" now 0.5
  firsts+=($((($(stat_of first_frame_unix_us "$work/first$i.stats") - $(stat_of start_unix_us "$work/first$i.stats")) / 1000)))
done
sorted=$(printf '%s\n' "${firsts[@]}" | sort -n | tr '\n' ' ')

# The start-up gap: 50 runs a sound device each way.
gaps() {  # label [env...]: sorted gaps in ms, and how many are above 20 ms
  local label=$1 list=()
  shift
  for i in $(seq 50); do
    run "gap-$label-$i" now 1.5 GVH_WINDOW_EVERY_FRAME=1 "$@"
    list+=("$(stat_of start_up_gap_us "$work/gap-$label-$i.stats") $(stat_of start_up_gap_end_us "$work/gap-$label-$i.stats")")
  done
  printf '%s\n' "${list[@]}" | sort -n | awk -v l="$label" '
    { v[NR] = $1; if ($1 > 20000) { over++; at = at sprintf(" %.0f", $2 / 1000) } }
    END { printf "  %-22s median %.1f ms, 90th %.1f ms, worst %.1f ms; %d of %d above 20 ms%s\n",
                 l ":", v[int(NR / 2) + 1] / 1000, v[int(NR * 0.9)] / 1000, v[NR] / 1000, over, NR,
                 over ? " (ending at" at " ms after the first frame)" : "" }'
}
gap_default=$(gaps default)
gap_disk=$(gaps disk SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null)

run every now 10 GVH_WINDOW_EVERY_FRAME=1
rate=$(stat_of present_rate_hz "$work/every.stats")
interval=$(stat_of min_present_interval_us "$work/every.stats")
every_cpu=$(percent every 10)

echo "idle main menu CPU:         ${idle_cpu} % of one core over 10 s (goal: under 2 %)"
echo "  the same with a device:   ${sound_cpu} % with Nuked OPL3, ${woody_cpu} % with Woody (the FM chip emulated at 49 716 Hz)"
echo "start to first frame:       ${sorted}ms over 5 runs (goal: under 150 ms)"
echo "longest time without a frame in the first second after the first frame (every frame presented):"
echo "$gap_default"
echo "$gap_disk"
echo "peak memory (idle run):     $(stat_of peak_rss_kib "$work/idle.stats") KiB"
echo "display's frame time:       ${interval} us (70.086 Hz is 14 268 us)"
awk -v r="$rate" -v late="$(stat_of late_presents "$work/every.stats")" \
  'BEGIN { printf "presented frame rate:       %.3f Hz when every frame is presented, %+.2f %% from 70.086 (%d late, past the first second)\n", r, 100 * (r - 70.086) / 70.086, late }'
echo "CPU presenting every frame: ${every_cpu} % of one core (the whole 960 x 720 picture each frame)"
