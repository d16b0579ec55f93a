#!/usr/bin/env bash
# The window front-end on a real X display (an Xvfb of its own, with openbox as
# the window manager): what the window shows against the headless front-end's
# snapshots, at its size, resized and in full screen; what the keys typed with
# xdotool do; and every way out (Escape and closing the window with status 0,
# SIGTERM and SIGINT with 143 and 130) leaving no screen-save file behind.
# A key is typed only once the program waits for one, in the window as in the
# headless references, so both go through the same screens.
# usage: window_test.sh GLIMMERVOXHAVEN WINDOW_PROBE
set -euo pipefail
bin=$(realpath "$1")
probe=$(realpath "$2")
title="Glimmervoxhaven Issue #2"
work=$(mktemp -d)
source "$(dirname "$(realpath "$0")")/display.sh"

cleanup() {
  stop_processes
  [ -n "${WINDOW_TEST_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/run/trace.*; do [ -f "$f" ] && { echo "--- $f" >&2; grep -v vsync "$f" | tail -n 15 >&2; }; done
  for f in "$work"/run/stderr.*; do [ -s "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }; done
  exit 1
}

# --- What each screen must look like, from the headless front-end -------------
mkdir -p "$work/refs" "$work/run"
headless() {  # script: runs it, snapshots into refs/
  (cd "$work" && "$bin" --headless=<(printf '%s\n' "$@") --snapshots=refs) || true
}
# The first screen that waits for a key: the main menu, or a title screen before it.
headless idle "snap first" "key ESC"
[ -s "$work/refs/first.txt" ] || fail "the headless front-end made no snapshot"
to_menu_window=()
to_menu_headless=()
if ! grep -q "Texts And Stories" "$work/refs/first.txt"; then
  to_menu_window=(Return)
  to_menu_headless=("key ENTER" idle "snap main")
fi
headless idle "snap first" "${to_menu_headless[@]}" \
  "key ENTER" idle "snap article" \
  "key ESC" idle \
  "key DOWN" idle "snap second" \
  "key ENTER" idle "snap story" \
  "key CHAR:3" idle "snap story-after-ctrl-c" \
  "key ESC" idle "snap back" \
  "key ESC"
headless idle "snap first" "${to_menu_headless[@]}" "key ALT255" idle "snap hidden" "key ESC" idle "key ESC"
for name in first second story back article hidden; do
  [ -s "$work/refs/$name.png" ] || fail "the headless references lack '$name'"
done
cmp -s "$work/refs/story.txt" "$work/refs/story-after-ctrl-c.txt" || fail "character 3 changes the story menu"

# --- No display to be had: one line and status 2, not an unseen window ------------
status=0
(cd "$work" && DISPLAY=:9999 WAYLAND_DISPLAY= timeout 20 "$bin" --window >/dev/null 2>"$work/nodisplay") || status=$?
[ "$status" -eq 2 ] || fail "without a display: status $status"
[ "$(grep -c . "$work/nodisplay")" -eq 1 ] || fail "without a display: $(cat "$work/nodisplay")"

# --- A display of our own, with a window manager -------------------------------
start_display "$work" "$probe"

run=0
wid=""
start() {  # extra options...
  run=$((run + 1))
  (cd "$work/run" && exec "$bin" --window --mute --trace="trace.$run" "$@" 2>"stderr.$run") &
  app=$!
  wid=$("$probe" find "$title" 20) || fail "run $run: no window appeared"
  xdotool windowfocus --sync "$wid" || fail "run $run: cannot focus the window"
}
expect() {  # reference name [seconds]
  "$probe" match "$wid" "$work/refs/$1.png" "${2:-20}" || fail "run $run: the window does not show '$1'"
}
keys() { xdotool key --delay 60 "$@"; }
to_main_menu() {  # past whatever comes before the main menu (the intro runs in real time)
  expect first 120
  if [ ${#to_menu_window[@]} -gt 0 ]; then
    keys "${to_menu_window[@]}"
    expect main
  fi
}
traced() {  # event: waits until the trace has it
  for _ in $(seq 200); do grep -q " $1\$" "$work/run/trace.$run" && return 0; sleep 0.05; done
  fail "run $run: the trace never shows '$1'"
}
size_is() {  # WIDTHxHEIGHT: waits until the window has that size
  for _ in $(seq 200); do [ "$("$probe" size "$wid")" = "$1" ] && return 0; sleep 0.05; done
  fail "run $run: the window is $("$probe" size "$wid"), not $1"
}
ends_with_status() {  # expected status
  local status=0
  for _ in $(seq 1200); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$app" 2>/dev/null && fail "run $run: the program did not end"
  wait "$app" || status=$?
  app=""
  [ "$status" -eq "$1" ] || fail "run $run: exit status $status, not $1"
  [ "$(tail -n 1 "$work/run/trace.$run" | cut -d' ' -f2-)" = "exit $1" ] || fail "run $run: the trace does not end with exit $1"
  if compgen -G "$work/run/KVX\$SV.*" >/dev/null; then fail "run $run: a screen-save file was left"; fi
  [ "$(grep -c . "$work/run/stderr.$run" || true)" -le 1 ] || fail "run $run: more than one line on standard error"
}

# 1. The menus, an article and back, Ctrl+C doing nothing, a resized window, full screen on and off
#    with F11 and with Alt+Enter, Escape to the end.
start
to_main_menu
keys Return
expect article
keys Escape
expect main
keys Down
expect second
keys Return
expect story
traced "key 13 28"
keys ctrl+c
traced "key 3 46"
kill -0 "$app" 2>/dev/null || fail "Ctrl+C ended the program"
expect story
keys Escape
expect back
"$probe" resize "$wid" 1200 600
size_is 1200x600
expect back
for toggle in F11 alt+Return; do
  keys "$toggle"
  size_is 1280x1024
  expect back
  keys "$toggle"
  size_is 1200x600
done
keys Escape
ends_with_status 0

# 2. Alt held while 2, 5, 5 are typed on the keypad gives character 255 and
#    opens the hidden article; then the window is closed as a window manager
#    closes it.
start
to_main_menu
xdotool keydown Alt_L key --delay 60 KP_Down KP_Begin KP_Begin keyup Alt_L
traced "key 255 0"
expect hidden
"$probe" close "$wid"
ends_with_status 0

# 3. SIGTERM (started in full screen) and SIGINT end it as cleanly, with 128 + the signal.
start --fullscreen
size_is 1280x1024
expect first 120
kill -s TERM "$app"
ends_with_status 143
start
expect first 120
kill -s INT "$app"
ends_with_status 130

echo "window test: 4 runs passed"
