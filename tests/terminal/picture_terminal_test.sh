#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The terminal front-end in real terminals that show pictures, each on an Xvfb
# of its own with the magazine inside: Debian's xterm as a VT340 (sixel) and
# kitty (kitty graphics). A screenshot during the intro's picture must match
# the headless snapshot of that moment (picture_match says how), and the
# terminal's own dump of its screen (xterm's print-immediate, kitty's get-text)
# must hold the title screen's text, centred; then a key, the main menu,
# Escape, and the run must end with status 0.
# usage: picture_terminal_test.sh xterm|kitty GLIMMERVOXHAVEN WINDOW_PROBE PICTURE_MATCH
set -euo pipefail
terminal=$1
bin=$(realpath "$2")
probe=$(realpath "$3")
match=$(realpath "$4")
work=$(mktemp -d)
source "$(dirname "$(realpath "$0")")/../window/display.sh"  # (and ../wait.sh)
term=""
cleanup() {
  if [ -n "$term" ]; then kill "$term" 2>/dev/null || true; wait "$term" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  [ -n "${XTERM_TEST_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/trace" ] && { echo "--- the trace, without the frames:" >&2; grep -v -E 'vsync|palette' "$work/trace" | tail -n 15 >&2; }
  [ -s "$work/stderr" ] && { echo "--- standard error:" >&2; cat "$work/stderr" >&2; }
  exit 1
}
command -v "$terminal" >/dev/null || fail "$terminal is not installed (./build.sh installs it)"

# --- The headless references: the picture standing, then the title screen ----
mkdir -p "$work/refs"
(cd "$work" && "$bin" --headless=<(printf 'run 9000\nsnap picture\nidle\nsnap title\n') --snapshots=refs 2>/dev/null) || true
[ -s "$work/refs/picture.png" ] && [ -s "$work/refs/title.txt" ] || fail "the headless front-end made no references"
grep -qx "mode 13h" "$work/refs/picture.txt" || fail "the reference at 9 s is not the picture"

# --- xterm on a display of its own ------------------------------------------
start_x_server "$work" 1024x768
columns=100
rows=32
run="'$bin' --terminal --mute --trace=trace 2>stderr; echo status=\$? > status"
export HOME="$work" XDG_CONFIG_HOME="$work" XDG_CACHE_HOME="$work" LANG=C.UTF-8 LC_ALL=C.UTF-8
unset NO_COLOR COLORTERM
case "$terminal" in
  xterm)
    # A dump of the screen as text on Ctrl+Shift+F10; keys sent to the window count.
    (cd "$work" && exec setsid xterm -ti vt340 -fa 'DejaVu Sans Mono' -fs 10 -geometry "${columns}x${rows}" -b 0 \
      -bg black -fg grey -T gvh-term -xrm 'XTerm*allowSendEvents: true' \
      -xrm "XTerm*printFileImmediate: $work/screen" \
      -xrm 'XTerm*VT100.translations: #override Ctrl Shift <Key>F10: print-immediate()' \
      -e sh -c "$run") >"$work/terminal.log" 2>&1 &
    ;;
  kitty)
    (cd "$work" && exec setsid kitty --config NONE -o font_size=10 -o "initial_window_width=${columns}c" \
      -o "initial_window_height=${rows}c" -o remember_window_size=no -o background=black \
      -o allow_remote_control=yes -o update_check_interval=0 -o enable_audio_bell=no \
      --listen-on "unix:$work/kitty.socket" --title gvh-term sh -c "$run") >"$work/terminal.log" 2>&1 &
    ;;
  *) fail "no such terminal here: $terminal" ;;
esac
term=$!
wid=$("$probe" find gvh-term "$wait_long_s") || fail "no $terminal window appeared: $(cat "$work/terminal.log")"
# The terminal's screen as text, into $work/dump.
dump_screen() {
  rm -f "$work"/screen* "$work/dump"
  case "$terminal" in
    xterm)
      xdotool key --window "$wid" ctrl+shift+F10 2>/dev/null
      # (A dump still being written only fails this look; the caller looks again.)
      until_holds 10 compgen -G "$work/screen*" >/dev/null || return 1
      sleep 0.1
      cat "$work"/screen* >"$work/dump" ;;
    kitty) kitty @ --to "unix:$work/kitty.socket" get-text --extent screen >"$work/dump" 2>/dev/null ;;
  esac
}
press() {  # space | escape
  case "$terminal" in
    xterm) xdotool key --window "$wid" "$([ "$1" = space ] && echo space || echo Escape)" ;;
    kitty) printf '%s' "$([ "$1" = space ] && echo ' ' || printf '\033')" | kitty @ --to "unix:$work/kitty.socket" send-text --stdin ;;
  esac
}

# --- The picture: screenshots while it stands (3 s), then compared ------------
# Grabbing is quick and comparing is slow: the screenshots are taken first, from
# when the program pauses on the picture until the trace shows it gone (its
# second switch to text mode) and the terminal has had a moment more to draw
# what it was sent, then each is compared with the reference.
until_holds "$wait_long_s" grep -qsx '[0-9]* pause 3000' "$work/trace" || fail "the picture never stood"
shots=0
gone_at=""
grab_end=$((SECONDS + wait_long_s))
while [ "$shots" -lt 60 ] && [ "$SECONDS" -lt "$grab_end" ]; do
  "$probe" grab "$wid" "$work/shot-$shots.png" 2>/dev/null && shots=$((shots + 1))
  if [ -z "$gone_at" ] && [ "$(grep -c ' mode 3$' "$work/trace")" -ge 2 ]; then gone_at=$SECONDS; fi
  [ -n "$gone_at" ] && [ "$SECONDS" -ge "$((gone_at + 2))" ] && break
done
matched=""
for ((i = shots - 1; i >= 0; i--)); do
  if "$match" "$work/refs/picture.png" "$work/shot-$i.png" >"$work/verdict"; then matched=yes; break; fi
done
[ -n "$matched" ] || fail "none of $shots screenshots showed the picture as the reference: $(cat "$work/verdict" 2>/dev/null)"
echo "picture: $(cat "$work/verdict")"

# --- The title screen as text, centred ----------------------------------------
# The reference's 25 rows; runners (underscores) move, so they count as blanks.
left=$(((columns - 80) / 2))
top=$(((rows - 25) / 2))
sed -n '/^rows$/,/^attributes$/p' "$work/refs/title.txt" | sed '1d;$d' | sed 's/\xc2\xa0/ /g; s/_/ /g' >"$work/want"
[ "$(wc -l <"$work/want")" -eq 25 ] || fail "the reference title has no 25 rows"
shown() {
  dump_screen || return 1
  # The 80 x 25 page inside the 100 x 32 screen, blanks padded out.
  sed -n "$((top + 1)),$((top + 25))p" "$work/dump" | sed 's/\xc2\xa0/ /g; s/_/ /g' |
    perl -CSD -ne 'chomp; $_ .= " " x 200; print substr($_, '"$left"', 80), "\n"' >"$work/got"
  # The page's own trailing blanks were cut by the dump, so both sides lose them.
  cmp -s <(sed 's/ *$//' "$work/want") <(sed 's/ *$//' "$work/got")
}
if ! until_holds "$wait_step_s" shown; then
  diff <(sed 's/ *$//' "$work/want") <(sed 's/ *$//' "$work/got") >&2 || true
  fail "$terminal's screen never held the title screen's text"
fi
echo "title screen: the text as the reference, at column $((left + 1)), row $((top + 1))"

# --- A key for the title, Escape from the main menu: the end ------------------
# (Each terminal runs in a session of its own: nothing it signals reaches this script.)
terminal_state() {
  echo "$terminal $(kill -0 "$term" 2>/dev/null && echo runs || echo is gone), the run's status: $(cat "$work/status" 2>/dev/null || echo none)"
}
press space || fail "the key could not be typed: $(terminal_state)"
main_menu_shown() { shown || true; grep -q "Back To The Real World" "$work/got" 2>/dev/null; }
until_holds "$wait_step_s" main_menu_shown || fail "the main menu did not come after a key: $(terminal_state)"
press escape || fail "the key could not be typed: $(terminal_state)"
until_holds "$wait_long_s" test -s "$work/status" || true
[ "$(cat "$work/status" 2>/dev/null)" = "status=0" ] || fail "the run did not end with status 0 ($(cat "$work/status" 2>/dev/null))"
echo "$terminal test passed"
