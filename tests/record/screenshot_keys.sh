#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Ctrl+F5 in the real window (Xvfb, openbox, xdotool) and in a real terminal
# (tmux): at the main menu it writes a PNG into the pictures folder that
# user-dirs.dirs names, the menu as the window draws it at 960 x 720 (the
# headless recording of the same menu at that size, losslessly), says where
# (the title bar and standard error; the terminal's after the run); a second
# press makes a second file; one whose folder is not there goes to the current
# folder and says so; one into a folder it cannot write says it failed; the
# magazine never gets the key, and ends with its own status (0).
#   screenshot_keys.sh BINARY window|terminal WINDOW_PROBE
set -euo pipefail
bin=$(realpath "$1")
kind=$2
probe=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
source "$here/../wait.sh"
source "$here/../window/display.sh"
# The terminal's tmux server: on a socket in this run's folder, no other run's.
t() { tmux -S "$work/tmux.socket" -f /dev/null "$@"; }
cleanup() {
  if [ "$kind" = terminal ]; then t kill-server 2>/dev/null || true; fi
  stop_processes
  if [ -n "${SHOT_TEST_KEEP:-}" ]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() {
  echo "FAIL ($kind): $*" >&2
  [ -f "$work/run/trace" ] && grep -E 'key|exit' "$work/run/trace" >&2
  [ -s "$work/run/stderr" ] && cat "$work/run/stderr" >&2
  exit 1
}
eventually() {  # what, command...: until it holds, at most wait_step_s
  local what=$1; shift
  until_holds "$wait_step_s" "$@" || fail "$what"
}
traced() { grep -qxE "[0-9]+ $1" "$work/run/trace" 2>/dev/null; }
shots() { find "$work/home/Bilder" -name 'glimmervoxhaven-*.png' | sort; }
shot_count() { [ "$(shots | grep -c .)" -eq "$1" ]; }

# The pictures folder as xdg-user-dirs names it, and the menu as the headless front-end draws it.
mkdir -p "$work/home/.config" "$work/home/Bilder" "$work/run" "$work/refs"
printf '# written by xdg-user-dirs-update\nXDG_PICTURES_DIR="$HOME/Bilder"\n' >"$work/home/.config/user-dirs.dirs"
(cd "$work" && "$bin" --headless=<(printf 'key SPACE\nidle\nsnap menu\n') --snapshots=refs --record=refs/menu.mkv \
  --record-size=960x720) 2>/dev/null || true
[ -s "$work/refs/menu.png" ] || fail "no headless reference"
# The recording's last picture: the menu drawn as the window draws it at 960 x 720.
ffmpeg -v error -sseof -1 -i "$work/refs/menu.mkv" -update 1 "$work/refs/menu-960.png"
[ -s "$work/refs/menu-960.png" ] || fail "no recorded reference"
# A HOME of its own, and the sound library's runtime folder in it (else it
# leaves a /tmp/pulse-* folder behind for every new HOME).
mkdir -p -m 0700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
unset XDG_PICTURES_DIR

case "$kind" in
  window)
    start_display "$work" "$probe"
    (cd "$work/run" && exec "$bin" --window --mute --exit-at-end --trace=trace 2>stderr) &
    app=$!
    window=$("$probe" find "Glimmervoxhaven Issue #2" "$wait_long_s") || fail "the window did not open"
    # Every title the window takes: the note after a screenshot stands 2 s.
    follow_titles "$probe" "$window" "$work/titles" || fail "the titles cannot be followed"
    press() { timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null || true; xdotool key --delay 60 "$@"; }
    # The main menu drawn whole: the window shows the headless snapshot.
    menu_drawn() { "$probe" match "$window" "$work/refs/menu.png" 1 2>/dev/null; }
    running() { kill -0 "$app" 2>/dev/null; }
    ;;
  terminal)
    export TERM=xterm-256color
    t new-session -d -s gvh -x 100 -y 30 \
      "cd '$work/run' && LANG=C.UTF-8 LC_ALL=C.UTF-8 sh -c 'echo \$\$ > pid; exec \"$bin\" --terminal --mute --trace=trace 2>stderr'; sleep 600"
    until_holds "$wait_long_s" test -s "$work/run/pid" || fail "the magazine did not start"
    app=$(cat "$work/run/pid")
    press() { for key in "$@"; do [ "$key" = ctrl+F5 ] && key=C-F5; [ "$key" = space ] && key=Space; t send-keys -t gvh "$key"; done; }
    # The main menu drawn whole: the pane's text, where the 80 x 25 page stands
    # centred in it, is the headless snapshot's in the banner (rows 1-12) and
    # the menu's frame (columns 1-30 of rows 13-20); runners (_) move elsewhere.
    sed -n '/^rows$/,/^attributes$/p' "$work/refs/menu.txt" | sed '1d;$d' >"$work/menu-rows"
    still_text() { perl -CSD -ne 'chomp; $_ .= " " x 80; print $. <= 12 ? substr($_, 0, 80) : $. <= 20 ? substr($_, 0, 30) : "", "\n" if $. <= 20'; }
    still_text <"$work/menu-rows" >"$work/menu-still"
    menu_drawn() {
      t capture-pane -p -t gvh | sed -n '3,22p' | perl -CSD -ne 'chomp; $_ .= " " x 100; print substr($_, 10, 80), "\n"' |
        still_text >"$work/pane-still"
      cmp -s "$work/menu-still" "$work/pane-still"
    }
    running() { kill -0 "$app" 2>/dev/null; }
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
until_holds "$wait_long_s" space_taken || fail "the title screen did not take the space"
# The curtain and the growing frame follow. The menu is ready for the key once
# it is drawn whole and the program has stopped waiting for retraces.
eventually "the main menu was not drawn as the headless snapshot" menu_drawn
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
# The title bar says where for 2 s from when it is set (just after the file).
if [ "$kind" = window ]; then
  titled() { grep -qF -- "$1" "$work/titles"; }
  until_holds "$wait_step_s" titled "screenshot saved: $first" ||
    fail "the title bar never said where (it said: $(tr '\n' '|' <"$work/titles"))"
fi
# The file is written whole under another name, then renamed: it is complete now.
# The runners go on crossing the blank cells; the banner (rows 1-12) and the
# menu's frame (columns 1-30 of rows 13-20) stand still.
# At 960 x 720 a text row is 28.8 pixels high and a column 12 wide: the boxes
# stop short of the seams the runners' cells blend into.
region() { ffmpeg -v error -i "$1" -vf "crop=$2" -f rawvideo -pix_fmt rgb24 - | md5sum; }
size=$(ffprobe -v error -show_entries stream=width,height -of csv=p=0 "$first")
[ "$size" = "960,720" ] || fail "the screenshot is $size, not 960 x 720 as the window first draws it"
for box in 960:344:0:0 356:228:0:348; do
  [ "$(region "$first" "$box")" = "$(region "$work/refs/menu-960.png" "$box")" ] ||
    fail "the screenshot differs from the menu as the window draws it in $box"
done
press ctrl+F5
eventually "the second Ctrl+F5 made no second screenshot" shot_count 2
second=$(shots | tail -n 1)
# The window says so on standard error at once; wait for that line before the
# end, so that the end cannot cut it off. The terminal says so after the run.
if [ "$kind" = window ]; then
  eventually "standard error does not say $second" grep -qxF "glimmervoxhaven: screenshot saved: $second" "$work/run/stderr"
fi
# user-dirs.dirs is rewritten whole under another name and renamed, so a key
# never finds it half written; each press is seen done before the next change.
pictures_folder() { printf 'XDG_PICTURES_DIR="%s"\n' "$1" >"$work/home/.config/user-dirs.new" &&
  mv "$work/home/.config/user-dirs.new" "$work/home/.config/user-dirs.dirs"; }
# A folder named that is not there: the current folder, and why.
pictures_folder '$HOME/Missing'
press ctrl+F5
here_shot() { find "$work/run" -maxdepth 1 -name 'glimmervoxhaven-*.png' | grep -q .; }
eventually "the third Ctrl+F5 made no screenshot in the current folder" here_shot
third=$(find "$work/run" -maxdepth 1 -name 'glimmervoxhaven-*.png')
why="the pictures folder $work/home/Missing (user-dirs.dirs) is not a folder"
if [ "$kind" = window ]; then
  eventually "standard error does not say where the third went" \
    grep -qxF "glimmervoxhaven: screenshot saved: $third ($why)" "$work/run/stderr"
fi
# A folder it cannot write (even root cannot make a file in /sys): it says so.
# Last, since in the terminal nothing shows it before the end.
pictures_folder /sys
press ctrl+F5
if [ "$kind" = window ]; then
  eventually "standard error does not say the fourth screenshot failed" \
    grep -qE '^glimmervoxhaven: screenshot failed: /sys/glimmervoxhaven-[0-9-]+\.png: Permission denied$' "$work/run/stderr"
  until_holds "$wait_step_s" titled "screenshot failed: /sys/glimmervoxhaven-" ||
    fail "the title bar never said the screenshot failed (it said: $(tr '\n' '|' <"$work/titles"))"
fi
# The magazine leaves from its main menu (Escape): its status is its own, the
# failed screenshot notwithstanding.
press Escape
if [ "$kind" = window ]; then
  status=0
  until_holds "$wait_step_s" eval '! running' || fail "the magazine did not end after Escape"
  wait "$app" || status=$?
  app=""
  [ "$status" = 0 ] || fail "the window ended with status $status, not 0"
fi
until_holds "$wait_step_s" eval '! running' || fail "the magazine did not end after Escape"
traced "exit 0" || fail "the trace does not show the end with status 0"
traced "key 0 98" && fail "the magazine got Ctrl+F5"
for shot in $(shots); do
  grep -qxF "glimmervoxhaven: screenshot saved: $shot" "$work/run/stderr" || fail "standard error does not say $shot"
done
grep -qE '^glimmervoxhaven: screenshot failed: /sys/glimmervoxhaven-[0-9-]+\.png: Permission denied$' "$work/run/stderr" ||
  fail "standard error does not say the fourth screenshot failed"
grep -qxF "glimmervoxhaven: screenshot saved: $third ($why)" "$work/run/stderr" ||
  fail "standard error does not say where the third went, and why"
[ "$(find "$work/run" -maxdepth 1 -name 'glimmervoxhaven-*.png' | grep -c .)" = 1 ] ||
  fail "the fourth Ctrl+F5 wrote a screenshot in the current folder"
echo "ok: $(shots | xargs -n 1 basename | tr '\n' ' ') $(basename "$third")"
