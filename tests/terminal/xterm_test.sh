#!/usr/bin/env bash
# The terminal front-end in a real terminal that shows pictures: Debian's
# xterm as a VT340 (sixel graphics) on an Xvfb of its own, the magazine inside.
# A screenshot during the intro's picture must match the headless snapshot of
# that moment (picture_match says how), and xterm's own dump of its screen
# (print-immediate) must hold the title screen's text, centred; then a key, the
# main menu, Escape, and the run must end with status 0.
# usage: xterm_test.sh GLIMMERVOXHAVEN WINDOW_PROBE PICTURE_MATCH
set -euo pipefail
bin=$(realpath "$1")
probe=$(realpath "$2")
match=$(realpath "$3")
work=$(mktemp -d)
export LSAN_OPTIONS="suppressions=$(dirname "$(realpath "$0")")/../window/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
xvfb=""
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
command -v xterm >/dev/null || fail "xterm is not installed (./build.sh installs it)"

# --- The headless references: the picture standing, then the title screen ----
mkdir -p "$work/refs"
(cd "$work" && "$bin" --headless=<(printf 'run 9000\nsnap picture\nidle\nsnap title\n') --snapshots=refs 2>/dev/null) || true
[ -s "$work/refs/picture.png" ] && [ -s "$work/refs/title.txt" ] || fail "the headless front-end made no references"
grep -qx "mode 13h" "$work/refs/picture.txt" || fail "the reference at 9 s is not the picture"

# --- xterm on a display of its own ------------------------------------------
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
columns=100
rows=32
# A dump of the screen as text on Ctrl+Shift+F10; keys sent to the window count.
(cd "$work" && LANG=C.UTF-8 LC_ALL=C.UTF-8 exec xterm -ti vt340 -fa 'DejaVu Sans Mono' -fs 10 \
  -geometry "${columns}x${rows}" -b 0 -bg black -fg grey -T gvh-xterm \
  -xrm 'XTerm*allowSendEvents: true' -xrm "XTerm*printFileImmediate: $work/screen" \
  -xrm 'XTerm*VT100.translations: #override Ctrl Shift <Key>F10: print-immediate()' \
  -e sh -c "'$bin' --terminal --mute --trace=trace 2>stderr; echo status=\$? > status" ) >"$work/xterm.log" 2>&1 &
term=$!
wid=$("$probe" find gvh-xterm 20) || fail "no xterm window appeared: $(cat "$work/xterm.log")"
grep -q "." "$work/trace" 2>/dev/null || sleep 1

# --- The picture: screenshots until one matches, while it stands (3 s) --------
matched=""
for _ in $(seq 600); do
  if "$probe" grab "$wid" "$work/shot.png" 2>/dev/null && "$match" "$work/refs/picture.png" "$work/shot.png" >"$work/verdict"; then
    matched=yes
    break
  fi
  grep -q "^[0-9]* mode 3$" "$work/trace" 2>/dev/null && [ "$(grep -c 'mode 3$' "$work/trace")" -ge 2 ] && break
  sleep 0.1
done
[ -n "$matched" ] || fail "the picture never showed as the reference: $(cat "$work/verdict" 2>/dev/null)"
echo "picture: $(cat "$work/verdict")"

# --- The title screen as text, centred ----------------------------------------
# The reference's 25 rows; runners (underscores) move, so they count as blanks.
left=$(((columns - 80) / 2))
top=$(((rows - 25) / 2))
sed -n '/^rows$/,/^attributes$/p' "$work/refs/title.txt" | sed '1d;$d' | sed 's/\xc2\xa0/ /g; s/_/ /g' >"$work/want"
[ "$(wc -l <"$work/want")" -eq 25 ] || fail "the reference title has no 25 rows"
shown() {
  rm -f "$work"/screen*
  xdotool key --window "$wid" ctrl+shift+F10 2>/dev/null
  for _ in $(seq 20); do compgen -G "$work/screen*" >/dev/null && break; sleep 0.05; done
  local dump
  dump=$(ls "$work"/screen* 2>/dev/null | head -n 1)
  [ -n "$dump" ] || return 1
  sleep 0.1
  # The 80 x 25 page inside the 100 x 32 screen, blanks padded out.
  sed -n "$((top + 1)),$((top + 25))p" "$dump" | sed 's/\xc2\xa0/ /g; s/_/ /g' |
    perl -CSD -ne 'chomp; $_ .= " " x 200; print substr($_, '"$left"', 80), "\n"' >"$work/got"
  # The page's own trailing blanks were cut by the dump, so both sides lose them.
  cmp -s <(sed 's/ *$//' "$work/want") <(sed 's/ *$//' "$work/got")
}
titled=""
for _ in $(seq 120); do
  if shown; then titled=yes; break; fi
  sleep 0.5
done
if [ -z "$titled" ]; then
  diff <(sed 's/ *$//' "$work/want") <(sed 's/ *$//' "$work/got") >&2 || true
  fail "xterm's screen never held the title screen's text"
fi
echo "title screen: the text as the reference, at column $((left + 1)), row $((top + 1))"

# --- A key for the title, Escape from the main menu: the end ------------------
xdotool key --window "$wid" space
for _ in $(seq 300); do grep -q "Back To The Real World" "$work/got" 2>/dev/null && break; shown || true; sleep 0.2; done
grep -q "Back To The Real World" "$work/got" || fail "the main menu did not come after a key"
xdotool key --window "$wid" Escape
for _ in $(seq 300); do [ -s "$work/status" ] && break; sleep 0.1; done
[ "$(cat "$work/status" 2>/dev/null)" = "status=0" ] || fail "the run did not end with status 0 ($(cat "$work/status" 2>/dev/null))"
echo "xterm test passed"
