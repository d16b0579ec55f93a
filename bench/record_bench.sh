#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
#
# Figures for --record, side by side with the ffmpeg command-line tool on the
# same frames. The show: the intro, the title screen, the menus, three articles
# each read a while and paged down twice, the exit.
#   1. The show recorded losslessly (.mkv, 1440 x 1080): the very frames the
#      ffmpeg tool then encodes, so both make the same pictures.
#   2. .mp4 (H.264 veryfast crf 18, AAC): the program's whole run with --record
#      against `ffmpeg -i show.mkv` with the same settings, on all cores and on
#      two (taskset -c 0,1): wall and CPU seconds, and the ratio of the walls.
#      The program's time includes running the show itself (the last line
#      gives that alone); ffmpeg's includes decoding the .mkv.
#   3. .gif at 1440 x 1080 (and at the program's default size): the program's
#      file against ffmpeg's palettegen (stats_mode=diff) + paletteuse
#      (dither=none, diff_mode=rectangle) on the same frames: bytes and frame
#      counts. ffmpeg keeps every frame, delays of 1/100 s among them (which
#      browsers play as 1/10 s); the program keeps a picture at least every
#      2/100 s.
# usage: bench/record_bench.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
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

# One command timed: "WALL CPU" seconds (CPU = user + system) into $timed.
timed=""
time_it() {  # command...
  local times
  times=$( { TIMEFORMAT='%R %U %S'; time ("$@" >"$work/out" 2>"$work/stderr"); } 2>&1 ) \
    || { echo "failed: $*" >&2; cat "$work/stderr" >&2; exit 1; }
  read -r wall user sys <<<"$times"
  timed="$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')"
}

frames() {  # file: its video's frame count
  ffprobe -v error -select_streams v -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"
}

run_show() {  # prefix command... -- program arguments...
  local prefix=()
  while [ "$1" != -- ]; do prefix+=("$1"); shift; done
  shift
  (cd "$work" && "${prefix[@]}" "$bin" --headless=show.script --snapshots="$work" --trace=trace "$@")
}

run_show -- --record=show.mkv
video_s=$(awk 'END { printf "%.2f", $1 / 1e6 }' "$work/trace")
echo "the show: $video_s s, $(frames "$work/show.mkv") pictures at 1440x1080 (the .mkv)"

# The settings the program gives H.264 and AAC (record_video.cpp, record_audio.cpp).
ffmpeg_mp4() {
  ffmpeg -v error -y -i "$work/show.mkv" -fps_mode passthrough -c:v libx264 -preset veryfast -crf 18 -g 140 \
    -pix_fmt yuv420p -color_primaries bt709 -color_trc bt709 -colorspace bt709 -color_range tv \
    -c:a aac -b:a 192k -ar 48000 -movflags +faststart "$work/ffmpeg.mp4"
}
report_mp4() {  # label, prefix command...
  local label=$1; shift
  time_it run_show "$@" -- --record=show.mp4
  read -r ours_wall ours_cpu <<<"$timed"
  time_it "$@" bash -c "$(declare -f ffmpeg_mp4); work='$work'; ffmpeg_mp4"
  read -r tool_wall tool_cpu <<<"$timed"
  awk -v l="$label" -v ow="$ours_wall" -v oc="$ours_cpu" -v tw="$tool_wall" -v tc="$tool_cpu" \
    -v ob="$(stat -c %s "$work/show.mp4")" -v tb="$(stat -c %s "$work/ffmpeg.mp4")" \
    -v of="$(frames "$work/show.mp4")" -v tf="$(frames "$work/ffmpeg.mp4")" 'BEGIN {
      printf "mp4, %s: program %.2f s wall, %.2f s CPU, %.1f MB, %d pictures; ffmpeg %.2f s wall, %.2f s CPU, %.1f MB, %d pictures; program/ffmpeg wall %.2f\n",
        l, ow, oc, ob / 1e6, of, tw, tc, tb / 1e6, tf, ow / tw }'
}
cores=$(nproc)
report_mp4 "$cores cores" env
if command -v taskset >/dev/null && [ "$cores" -ge 2 ]; then
  report_mp4 "2 cores (taskset -c 0,1)" taskset -c 0,1
fi

time_it ffmpeg -v error -y -i "$work/show.mkv" -fps_mode passthrough \
  -vf 'split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=dither=none:diff_mode=rectangle' "$work/ffmpeg.gif"
read -r tool_wall _ <<<"$timed"
gif_line() {  # label, file, wall
  awk -v l="$1" -v b="$(stat -c %s "$2")" -v f="$(frames "$2")" -v w="$3" \
    'BEGIN { printf "gif, %s: %.2f MB, %d pictures, %.2f s wall\n", l, b / 1e6, f, w }'
}
gif_line "ffmpeg palettegen+paletteuse (no dither) 1440x1080" "$work/ffmpeg.gif" "$tool_wall"
time_it run_show -- --record=show.gif --record-size=1440x1080
read -r ours_wall _ <<<"$timed"
gif_line "program 1440x1080" "$work/show.gif" "$ours_wall"
time_it run_show -- --record=show.gif
read -r ours_wall _ <<<"$timed"
size=$(ffprobe -v error -select_streams v -show_entries stream=width,height -of csv=s=x:p=0 "$work/show.gif")
gif_line "program at its default size ($size)" "$work/show.gif" "$ours_wall"

time_it run_show --
read -r wall cpu <<<"$timed"
echo "no recording, the same run: $wall s wall, $cpu s CPU"
