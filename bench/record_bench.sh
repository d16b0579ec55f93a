#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Figures for --record: the whole show (the intro, the title screen, the menus,
# three articles each read a while and paged down twice, the exit) recorded to
# .mp4 at 1440 x 1080, on all cores and on two (taskset -c 0,1):
#   - seconds of video per wall second and per CPU second (user + system);
#   - the file's size and its video's frame count;
#   - the same run without --record, for what recording itself costs.
# usage: bench/record_bench.sh [BUILD_DIR] [FILE_EXTENSION]   (default: build, mp4)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
extension=${2:-mp4}
bin=$build/glimmervoxhaven
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

read_article='idle
run 3000
key PGDN
idle
run 2000
key PGDN
idle
run 2000
key ESC
idle'
cat >"$work/show.script" <<EOF
key SPACE
idle
key ENTER
$read_article
key DOWN DOWN
idle
key ENTER
$read_article
key DOWN
idle
key ENTER
$read_article
key ESC
EOF

# One run: wall and CPU seconds of the program, from bash's own accounting.
measure() {  # label, prefix command..., -- program arguments...
  local label=$1; shift
  local prefix=()
  while [ "$1" != -- ]; do prefix+=("$1"); shift; done
  shift
  rm -f "$work/show.$extension" "$work/trace"
  local times
  times=$( { TIMEFORMAT='%R %U %S'; time (cd "$work" && "${prefix[@]}" "$bin" --headless=show.script \
    --snapshots="$work" --trace=trace "$@" 2>"$work/stderr"); } 2>&1 ) || { cat "$work/stderr" >&2; exit 1; }
  local video_s
  video_s=$(awk 'END { printf "%.2f", $1 / 1e6 }' "$work/trace")
  read -r wall user sys <<<"$times"
  local line
  line=$(awk -v v="$video_s" -v w="$wall" -v u="$user" -v s="$sys" \
    'BEGIN { printf "%5.1f s of show, %6.2f s wall, %6.2f s CPU: %5.2f s per wall s, %5.2f s per CPU s", v, w, u + s, v / w, v / (u + s) }')
  if [ -f "$work/show.$extension" ]; then
    local bytes frames
    bytes=$(stat -c %s "$work/show.$extension")
    frames=$(ffprobe -v error -select_streams v -count_packets -show_entries stream=nb_read_packets -of csv=p=0 \
      "$work/show.$extension")
    line+=$(awk -v b="$bytes" -v f="$frames" 'BEGIN { printf ", %.1f MB, %d pictures", b / 1e6, f }')
  fi
  echo "$label: $line"
}

cores=$(nproc)
measure "record .$extension 1440x1080, $cores cores" -- --record="show.$extension"
if command -v taskset >/dev/null && [ "$cores" -ge 2 ]; then
  measure "record .$extension 1440x1080, 2 cores (taskset -c 0,1)" taskset -c 0,1 -- --record="show.$extension"
fi
measure "no recording, the same run" --
