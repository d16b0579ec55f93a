#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The window front-end on a real X display (an Xvfb of its own, with openbox as
# the window manager, then a bare one with none): what the window shows against
# the headless front-end's snapshots, at its size, resized and in full screen;
# what the keys typed with xdotool do; the volume keys heard through SDL's disk
# audio driver and never given to the magazine; the closing screen that stays
# until a key; and every way out (Escape and closing the window with status 0,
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

idle_wm=""
cleanup() {
  if [ -n "$idle_wm" ]; then kill "$idle_wm" 2>/dev/null || true; wait "$idle_wm" 2>/dev/null || true; fi
  stop_processes
  [ -n "${WINDOW_TEST_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/run/trace.*; do [ -f "$f" ] && { echo "--- $f" >&2; grep -v vsync "$f" | tail -n 15 >&2; }; done
  for f in "$work"/run/stderr.*; do [ -s "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }; done
  describe_processes >&2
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
for name in first second story back article hidden final; do
  [ -s "$work/refs/$name.png" ] || fail "the headless references lack '$name'"
done
cmp -s "$work/refs/story.txt" "$work/refs/story-after-ctrl-c.txt" || fail "character 3 changes the story menu"

# --- No display to be had: one line and status 2, not an unseen window ------------
status=0
(cd "$work" && DISPLAY=:9999 WAYLAND_DISPLAY= timeout "$wait_step_s" "$bin" --window >/dev/null 2>"$work/nodisplay") || status=$?
[ "$status" -eq 2 ] || fail "without a display: status $status"
[ "$(grep -c . "$work/nodisplay")" -eq 1 ] || fail "without a display: $(cat "$work/nodisplay")"

# --- A display of our own, with a window manager -------------------------------
start_display "$work" "$probe"

run=0
wid=""
sound=()  # the next start's sound: muted, unless a test sets the disk driver here
start() {  # extra options...
  run=$((run + 1))
  local audio=(--mute)
  [ ${#sound[@]} -gt 0 ] && audio=()
  (cd "$work/run" && exec env "${sound[@]}" "$bin" --window "${audio[@]}" --trace="trace.$run" "$@" 2>"stderr.$run") &
  app=$!
  sound=()
  wid=$("$probe" find "$title" "$wait_long_s") || fail "run $run: no window appeared"
  # The window has its name before a window manager has mapped it: focus waits for that.
  focus() { timeout 20 xdotool windowfocus --sync "$wid" 2>/dev/null; }
  until_holds "$wait_step_s" focus || fail "run $run: cannot focus the window"
}
expect() {  # reference name [seconds]
  "$probe" match "$wid" "$work/refs/$1.png" "${2:-$wait_step_s}" || fail "run $run: the window does not show '$1'"
}
keys() { xdotool key --delay 60 "$@"; }
to_main_menu() {  # past whatever comes before the main menu (the intro runs in real time)
  expect first "$wait_long_s"
  if [ ${#to_menu_window[@]} -gt 0 ]; then
    keys "${to_menu_window[@]}"
    expect main
  fi
}
traced() {  # event: waits until the trace has it
  until_holds "$wait_step_s" grep -q " $1\$" "$work/run/trace.$run" || fail "run $run: the trace never shows '$1'"
}
size_is() {  # WIDTHxHEIGHT: waits until the window has that size
  has_size() { [ "$("$probe" size "$wid")" = "$1" ]; }
  until_holds "$wait_step_s" has_size "$1" || fail "run $run: the window is $("$probe" size "$wid"), not $1"
}
title_is() {  # TEXT: waits until the title bar says it
  has_title() { [ "$("$probe" title "$wid")" = "$1" ]; }
  until_holds "$wait_step_s" has_title "$1" || fail "run $run: the title is '$("$probe" title "$wid")', not '$1'"
}
# Every title the window takes, in order, as the X server tells of them: a note
# that stands 2 s is seen however slowly this script looks. note_shown waits
# until the titles since the last key_for_note include TEXT.
spy_titles() {
  follow_titles "$probe" "$wid" "$work/run/titles.$run" || fail "run $run: the titles cannot be followed"
}
key_for_note() {  # keys...
  titles_before=$(wc -l <"$work/run/titles.$run")
  keys "$@"
}
note_shown() {  # TEXT
  noted() { tail -n +"$((titles_before + 1))" "$work/run/titles.$run" | grep -qxF -- "$1"; }
  until_holds "$wait_step_s" noted "$1" ||
    fail "run $run: the title bar never said '$1' (it said: $(tail -n +"$((titles_before + 1))" "$work/run/titles.$run" | tr '\n' '|'))"
}
# The disk driver's output, 16-bit stereo at the FM chip's 49 716 Hz: its size
# now, and whether a stretch is all zeros.
audio_bytes() { stat -c %s "$work/run/audio.$run"; }
silent() {  # FROM TO (bytes)
  cmp -s <(tail -c +"$(($1 + 1))" "$work/run/audio.$run" | head -c "$(($2 - $1))") <(head -c "$(($2 - $1))" /dev/zero)
}
# Waits until the newest SECONDS of output, all written since the call, are
# silent or carry sound: what the device had queued before a change plays out
# first, however long that takes on a loaded machine.
heard_over() {  # silent|sound SECONDS
  local from need grown=""
  from=$(audio_bytes)
  need=$(awk -v s="$2" 'BEGIN { printf "%d", s * 49716 * 4 }')
  heard() {
    local to
    to=$(audio_bytes)
    [ "$to" -ge "$((from + need))" ] || return 1
    grown=1
    if [ "$1" = silent ]; then silent "$((to - need))" "$to"; else ! silent "$((to - need))" "$to"; fi
  }
  until_holds "$wait_step_s" heard "$1" && return 0
  [ -n "$grown" ] || fail "run $run: the audio device plays no more (from $from to $(audio_bytes) bytes)"
  if [ "$1" = silent ]; then fail "run $run: sound where the volume is 0"; fi
  fail "run $run: silence where the music plays"
}
key_events() { grep -c ' key ' "$work/run/trace.$run" || true; }
ends_with_status() {  # expected status
  local status=0
  until_holds "$wait_step_s" eval '! kill -0 "$app" 2>/dev/null' || fail "run $run: the program did not end"
  wait "$app" || status=$?
  app=""
  [ "$status" -eq "$1" ] || fail "run $run: exit status $status, not $1"
  [ "$(tail -n 1 "$work/run/trace.$run" | cut -d' ' -f2-)" = "exit $1" ] || fail "run $run: the trace does not end with exit $1"
  if compgen -G "$work/run/KVX\$SV.*" >/dev/null; then fail "run $run: a screen-save file was left"; fi
  [ "$(grep -c . "$work/run/stderr.$run" || true)" -le 1 ] || fail "run $run: more than one line on standard error"
}

# 1. The menus, an article and back, Ctrl+C doing nothing, the volume keys, a resized window,
#    full screen on and off with F11 and with Alt+Enter, Escape to the end and the closing screen
#    staying until a key.
sound=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/run/audio.$((run + 1))")
start
to_main_menu
heard_over sound 0.5
keys_before=$(key_events)
spy_titles
key_for_note ctrl+F11 ctrl+F11 ctrl+F11 ctrl+F11 ctrl+F11 ctrl+F11 ctrl+F11 ctrl+F11 ctrl+F11 ctrl+F11 ctrl+F11
note_shown "$title - volume 0 %"
heard_over silent 1
key_for_note ctrl+F12
note_shown "$title - volume 10 %"
heard_over sound 1
key_for_note ctrl+F10
note_shown "$title - sound muted"
heard_over silent 0.5
key_for_note ctrl+F10
note_shown "$title - volume 10 %"
title_is "$title"  # the note goes after a moment
[ "$(key_events)" = "$keys_before" ] || fail "run $run: the magazine received a volume key"
expect main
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
traced "exit 0"  # after the exit sequence's fades, in real time
title_is "$title - press a key to close"
expect final
# It stays until a key, however long: a while later it still stands.
sleep 2
kill -0 "$app" 2>/dev/null || fail "run $run: the window closed at the magazine's end"
expect final
keys space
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
expect first "$wait_long_s"
kill -s TERM "$app"
ends_with_status 143
start
expect first "$wait_long_s"
kill -s INT "$app"
ends_with_status 130

# 4. A bare X server, no window manager: full screen from the start, F11 and Alt+Enter off and
#    on again, each time the whole picture. Then a window manager that claims the desktop
#    conventions and answers no request: F11 asks it in vain, and the window stays whole. Then
#    the end option closes the window at once.
stop_processes
wm=""
start_x_server "$work"
start --fullscreen --exit-at-end
size_is 1280x1024
expect first "$wait_long_s"
for toggle in F11 alt+Return; do
  keys "$toggle"
  size_is 960x720
  expect first
  keys "$toggle"
  size_is 1280x1024
  expect first
done
keys F11
size_is 960x720
"$probe" idle-wm 600 &
idle_wm=$!
"$probe" wm "$wait_step_s" || fail "the idle window manager did not start"
for _ in on off; do
  keys F11
  sleep 0.5  # a while for a change that must not come: the window keeps its size
  size_is 960x720
  expect first
done
kill "$idle_wm"
wait "$idle_wm" 2>/dev/null || true
idle_wm=""
to_main_menu
keys Escape
traced "exit 0"  # after the exit sequence's fades, in real time
until_holds "$wait_step_s" eval '! kill -0 "$app" 2>/dev/null' || fail "run $run: --exit-at-end left the window open"
ends_with_status 0

echo "window test: 5 runs passed"
