#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The window front-end when its X server goes away mid-run: Xvfb is killed once
# in the intro (the music playing on the audio thread) and once inside an
# article (its screen-save file on disk). Each run must end with status 1, one
# line on standard error saying so, "exit 1" last in the trace, no file left
# and no sanitizer report. Sound goes to SDL's dummy device, so that the audio
# thread renders the FM chip all along, as with a real one.
# usage: display_loss_test.sh GLIMMERVOXHAVEN WINDOW_PROBE
set -euo pipefail
bin=$(realpath "$1")
probe=$(realpath "$2")
title="Glimmervoxhaven Issue #2"
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
export SDL_AUDIODRIVER=dummy
source "$here/display.sh"

cleanup() {
  stop_processes
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/run/trace" ] && { echo "--- the trace" >&2; grep -v 'vsync\|palette' "$work/run/trace" | tail -n 15 >&2; }
  [ -s "$work/run/stderr" ] && { echo "--- standard error" >&2; head -c 4000 "$work/run/stderr" >&2; }
  describe_processes >&2
  exit 1
}

has_traced() { grep -qE "^[0-9]+ $1\$" "$work/run/trace" 2>/dev/null; }
traced() {  # event pattern: waits until the trace has it
  until_holds "$wait_long_s" has_traced "$1" || fail "$where: the trace never shows '$1'"
}

start() {
  rm -rf "$work/run"
  mkdir -p "$work/run"
  start_display "$work" "$probe"
  (cd "$work/run" && exec "$bin" --window --trace=trace 2>stderr) &
  app=$!
  wid=$("$probe" find "$title" "$wait_long_s") || fail "$where: no window appeared"
}

# Kills the X server, then looks at how the program ended.
lose_display() {
  kill -KILL "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
  local status=0
  until_holds "$wait_step_s" eval '! kill -0 "$app" 2>/dev/null' ||
    fail "$where: the program did not end when the display went away"
  wait "$app" || status=$?
  app=""
  wait "$wm" 2>/dev/null || true
  wm=""
  if grep -qE "Sanitizer|runtime error" "$work/run/stderr"; then fail "$where: a sanitizer report"; fi
  [ "$status" -eq 1 ] || fail "$where: exit status $status, not 1"
  [ "$(grep -c . "$work/run/stderr")" -eq 1 ] || fail "$where: not one line on standard error"
  grep -q "^glimmervoxhaven: the connection to display :[0-9]* was lost" "$work/run/stderr" ||
    fail "$where: standard error does not say the display was lost"
  [ "$(tail -n 1 "$work/run/trace" | cut -d' ' -f2-)" = "exit 1" ] || fail "$where: the trace does not end with exit 1"
  if compgen -G "$work/run/KVX\$SV.*" >/dev/null; then fail "$where: a screen-save file was left"; fi
}

# 1. In the intro, once the music plays.
where="in the intro"
start
traced music-start
sleep 0.5  # (the audio thread well into the music; not a check)
lose_display

# 2. Inside an article: Enter past the title screen, Enter on the main menu's
#    first entry. A key typed while the intro runs is dropped, so Enter is
#    typed until the article has saved the menu's screen. The window is asked
#    for the focus before each Enter: the window manager may not have mapped it
#    yet (a loaded machine), and then refuses; the next turn asks again.
where="in an article"
start
enter_until_saved() {
  has_traced 'file-create KVX\$SV\.[0-9]+' && return 0
  xdotool windowfocus "$wid" 2>/dev/null || true
  xdotool key Return
  sleep 0.5
  return 1
}
if ! until_holds "$wait_long_s" enter_until_saved; then
  fail "$where: the article never saved the menu's screen (the window is $("$probe" size "$wid" 2>/dev/null || echo gone)," \
    "the focus on $(xdotool getwindowfocus 2>/dev/null || echo none), not $wid; the window manager $(kill -0 "$wm" 2>/dev/null && echo runs || echo is gone))"
fi
compgen -G "$work/run/KVX\$SV.*" >/dev/null || fail "$where: the article made no screen-save file"
sleep 0.5  # (the article open a while; not a check)
lose_display

echo "display loss test: 2 runs passed"
