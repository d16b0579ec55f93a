#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The VGA's own colours in a plain xterm (TERM=xterm: eight colours in
# terminfo, no COLORTERM), on an Xvfb of its own: the title screen must show
# the VGA's red #AA0000 and the light red, dark grey and white of the logo, not
# xterm's #CD0000 and its kin; after the run xterm's palette must be its own
# again, entry by entry, as asked with OSC 4 before and after.
#   plain: xterm takes 24-bit colours (the program reads one back to know);
#   palette: xterm told not to (directColor false): the program sets the
#            sixteen palette entries instead, and gives them back (OSC 104).
# usage: xterm_colours_test.sh plain|palette GLIMMERVOXHAVEN WINDOW_PROBE PNG_COLOURS
set -euo pipefail
variant=$1
bin=$(realpath "$2")
probe=$(realpath "$3")
colours=$(realpath "$4")
work=$(mktemp -d)
source "$(dirname "$(realpath "$0")")/../window/display.sh"
term=""
cleanup() {
  if [ -n "$term" ]; then kill "$term" 2>/dev/null || true; wait "$term" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL ($variant): $*" >&2
  [ -f "$work/trace" ] && { echo "--- the trace, without the frames:" >&2; grep -v -E 'vsync|palette' "$work/trace" | tail -n 15 >&2; }
  [ -s "$work/stderr" ] && { echo "--- standard error:" >&2; cat "$work/stderr" >&2; }
  exit 1
}
for tool in "$bin" "$probe" "$colours"; do [ -x "$tool" ] || fail "not built: $tool"; done
command -v xterm >/dev/null || fail "xterm is not installed (./build.sh installs it)"
command -v xdotool >/dev/null || fail "xdotool is not installed (./build.sh installs it)"
case "$variant" in
  plain) resources=() ;;
  palette) resources=(-xrm 'XTerm*directColor: false') ;;
  *) fail "no such variant: $variant" ;;
esac

# In the pane: xterm's sixteen palette entries as it answers OSC 4, before and
# after the run; then, after the run, a block in SGR 41 (palette entry 1) to see.
cat >"$work/pane.sh" <<'SCRIPT'
palette() {  # FILE
  local old reply entry
  old=$(stty -g)
  stty raw -echo
  printf '\033]4;%s;?\007' $(seq 0 15)
  : >"$1"
  for entry in $(seq 0 15); do
    IFS= read -r -t 5 -d $'\a' reply || break
    printf '%s\n' "${reply#*]}" >>"$1"
  done
  stty "$old"
}
palette before
"$GVH" --terminal --mute --trace=trace 2>stderr
echo "status=$?" >status.part
palette after
mv status.part status
printf '\033[2J\033[H\033[41m          \033[0m\n'
sleep 600
SCRIPT
start_x_server "$work" 1024x768
export HOME="$work" XDG_CONFIG_HOME="$work" XDG_CACHE_HOME="$work" LANG=C.UTF-8 LC_ALL=C.UTF-8 GVH="$bin"
unset NO_COLOR COLORTERM COLORFGBG
(cd "$work" && exec xterm "${resources[@]}" -tn xterm -fa 'DejaVu Sans Mono' -fs 10 -geometry 100x32 -b 0 \
  -bg black -fg grey -T gvh-colours -e bash "$work/pane.sh") \
  >"$work/terminal.log" 2>&1 &
term=$!
wid=$("$probe" find gvh-colours "$wait_long_s") || fail "no xterm window appeared: $(cat "$work/terminal.log")"

# The title screen (after mode 3, faded in): until the VGA's red shows.
count() { "$colours" "$work/shot.png" "$1" | cut -d' ' -f2; }
title_shows() {
  grep -q ' mode 3$' "$work/trace" 2>/dev/null && "$probe" grab "$wid" "$work/shot.png" 2>/dev/null &&
    [ "$(count AA0000)" -ge 2000 ] && [ "$(count FF5555)" -ge 2000 ] && [ "$(count 555555)" -ge 2000 ]
}
title_or_end() { title_shows && seen=yes && return 0; [ -s "$work/status" ]; }
seen=""
until_holds "$wait_long_s" title_or_end || true
if [ -z "$seen" ]; then
  [ -f "$work/shot.png" ] && "$colours" "$work/shot.png" AA0000 FF5555 555555 CD0000 FF0000 7F7F7F >&2
  fail "the title screen never showed the VGA's colours"
fi
for xterms_own in CD0000 FF0000; do
  [ "$(count "$xterms_own")" -lt 50 ] || fail "xterm's own #$xterms_own shows on the title screen"
done
echo "title screen: $("$colours" "$work/shot.png" AA0000 FF5555 555555 | tr '\n' ' ')"

# A key for the title, Escape from the main menu: the end. (Typed through the
# XTEST extension into the focused window: xterm takes sent events only with
# allowSendEvents, which turns its colour operations off.)
press() { xdotool windowfocus --sync "$wid" key "$1" 2>/dev/null || xdotool windowfocus "$wid" key "$1"; }
press space
until_holds "$wait_step_s" grep -q ' key 32 57$' "$work/trace" || fail "the key for the title did not arrive"
# Escape again each second until the run ends (a key typed while the menu
# still builds may be dropped).
escape_ended() { [ -s "$work/status" ] && return 0; press Escape; sleep 1; return 1; }
until_holds "$wait_long_s" escape_ended || true
[ "$(cat "$work/status" 2>/dev/null)" = "status=0" ] || fail "the run did not end with status 0 ($(cat "$work/status" 2>/dev/null))"
[ "$(wc -l <"$work/before")" -eq 16 ] || fail "xterm did not tell its palette before the run: $(cat -v "$work/before")"
cmp -s "$work/before" "$work/after" || fail "xterm's palette is not its own after the run: $(diff "$work/before" "$work/after" | cat -v)"
# And the screen shows it: a block in palette entry 1 is xterm's red, not the VGA's.
xterms_red() { "$probe" grab "$wid" "$work/shot.png" 2>/dev/null && [ "$(count CD0000)" -ge 500 ]; }
until_holds "$wait_step_s" xterms_red || fail "after the run, palette entry 1 does not show xterm's red"
[ "$(count AA0000)" -lt 50 ] || fail "after the run the VGA's red still shows"
echo "xterm colours ($variant) passed"
