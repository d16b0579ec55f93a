#!/usr/bin/env bash
# Ctrl+F5 in the real window (Xvfb, openbox, xdotool) and in a real terminal
# (tmux): at the main menu it writes a PNG into the pictures folder that
# user-dirs.dirs names, the same file as the headless snapshot of that menu,
# says where (the title bar and standard error; the terminal's after the run),
# a second press makes a second file, and the magazine never gets the key.
#   screenshot_keys.sh BINARY window|terminal
set -euo pipefail
bin=$(realpath "$1")
kind=$2
work=$(mktemp -d)
export LSAN_OPTIONS="suppressions=$(dirname "$(realpath "$0")")/../window/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
pids=()
socket="gvh-shot-$$"
t() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  [ "$kind" = terminal ] && { t kill-server 2>/dev/null || true; }
  [ -n "${SHOT_TEST_KEEP:-}" ] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL ($kind): $*" >&2
  [ -f "$work/run/trace" ] && grep -E 'key|exit' "$work/run/trace" >&2
  [ -s "$work/run/stderr" ] && cat "$work/run/stderr" >&2
  exit 1
}
eventually() {  # what, command...: for at most 60 s
  local what=$1; shift
  for _ in $(seq 600); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}
traced() { grep -qxE "[0-9]+ $1" "$work/run/trace" 2>/dev/null; }
shots() { find "$work/home/Bilder" -name 'glimmervoxhaven-*.png' | sort; }
shot_count() { [ "$(shots | grep -c .)" -eq "$1" ]; }

# The pictures folder as xdg-user-dirs names it, and the menu as the headless front-end draws it.
mkdir -p "$work/home/.config" "$work/home/Bilder" "$work/run" "$work/refs"
printf '# written by xdg-user-dirs-update\nXDG_PICTURES_DIR="$HOME/Bilder"\n' >"$work/home/.config/user-dirs.dirs"
(cd "$work" && "$bin" --headless=<(printf 'key SPACE\nidle\nsnap menu\n') --snapshots=refs) 2>/dev/null || true
[ -s "$work/refs/menu.png" ] || fail "no headless reference"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
unset XDG_PICTURES_DIR

case "$kind" in
  window)
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n 1 "$work/display")"
    openbox --sm-disable >"$work/wm.log" 2>&1 &
    pids+=($!)
    (cd "$work/run" && exec "$bin" --window --mute --trace=trace 2>stderr) &
    app=$!
    pids+=("$app")
    window=""
    find_window() { window=$(xdotool search --name "Glimmervoxhaven Issue #2" 2>/dev/null | head -n 1); [ -n "$window" ]; }
    eventually "the window did not open" find_window
    press() { xdotool windowfocus --sync "$window" 2>/dev/null || true; xdotool key --delay 60 "$@"; }
    ;;
  terminal)
    export TERM=xterm-256color
    t new-session -d -s gvh -x 100 -y 30 \
      "cd '$work/run' && sh -c 'echo \$\$ > pid; exec \"$bin\" --terminal --mute --trace=trace 2>stderr'; sleep 600"
    eventually "the magazine did not start" test -s "$work/run/pid"
    app=$(cat "$work/run/pid")
    press() { for key in "$@"; do [ "$key" = ctrl+F5 ] && key=C-F5; [ "$key" = space ] && key=Space; t send-keys -t gvh "$key"; done; }
    ;;
esac

# The title screen takes a space once the intro is over (pressed again while
# none arrives: a window can open before it can take keys); the menu then waits.
last_press=-2
space_taken() {
  traced "key 32 57" && return 0
  if [ "$SECONDS" -ge "$((last_press + 2))" ]; then
    press space
    last_press=$SECONDS
  fi
  return 1
}
eventually "the title screen did not take the space" space_taken
# The curtain and the growing frame follow; the menu has settled when the
# program stops waiting for retraces (slow builds take longer than fast ones).
settled() {
  local before after
  before=$(grep -c ' vsync$' "$work/run/trace")
  sleep 0.7
  after=$(grep -c ' vsync$' "$work/run/trace")
  [ "$before" = "$after" ]
}
eventually "the main menu did not settle" settled
press ctrl+F5
eventually "Ctrl+F5 made no screenshot" shot_count 1
first=$(shots | head -n 1)
# The title bar says where for 2 s: read it at once, before the slower checks.
if [ "$kind" = window ]; then
  name=$(xdotool getwindowname "$window")
  [[ "$name" == *"screenshot saved: $first"* ]] || fail "the title bar says '$name'"
fi
sleep 0.5
# The runners go on crossing the blank cells; the banner (rows 1-12) and the
# menu's frame (columns 1-30 of rows 13-20) stand still.
region() { ffmpeg -v error -i "$1" -vf "crop=$2" -f rawvideo -pix_fmt rgb24 - | md5sum; }
size=$(ffprobe -v error -show_entries stream=width,height -of csv=p=0 "$first")
[ "$size" = "720,400" ] || fail "the screenshot is $size, not 720 x 400 as the headless snapshot"
for box in 720:192:0:0 270:128:0:192; do
  [ "$(region "$first" "$box")" = "$(region "$work/refs/menu.png" "$box")" ] ||
    fail "the screenshot differs from the headless snapshot of the menu in $box"
done
press ctrl+F5
eventually "the second Ctrl+F5 made no second screenshot" shot_count 2
sleep 0.5
kill -TERM "$app"
if [ "$kind" = window ]; then wait "$app" || true; else eventually "the magazine did not end" traced "exit [0-9]+"; sleep 0.5; fi
traced "key 0 98" && fail "the magazine got Ctrl+F5"
for shot in $(shots); do
  grep -qxF "glimmervoxhaven: screenshot saved: $shot" "$work/run/stderr" || fail "standard error does not say $shot"
done
echo "ok: $(shots | xargs -n 1 basename | tr '\n' ' ')"
