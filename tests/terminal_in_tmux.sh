#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The terminal front-end in a real terminal: tmux runs the magazine in a pane,
# keys go in with send-keys and the screen comes back with capture-pane.
# The colour depths, the characters of an ASCII locale and the cell mosaics
# are checked on the screen tmux keeps and on the bytes the magazine sent.
#   terminal_in_tmux.sh BINARY menus|sigterm|signals|stop|suspend|crash|resize|depth-24|depth-256|
#                              depth-16|no-color|ascii|mosaic-auto|mosaic-sextants|host_keys|title
set -euo pipefail
binary=$(realpath "$1")
scenario=$2
command -v tmux >/dev/null || { echo "FAIL: tmux is not installed (./build.sh installs it)" >&2; exit 1; }

work=$(mktemp -d)
source "$(dirname "$(realpath "$0")")/wait.sh"
export TERM=${TERM:-xterm-256color}
[ "$TERM" = dumb ] && export TERM=xterm-256color
# Each start has a tmux server of its own, on a socket in this run's folder:
# no other test or run can reach it, and a server still exiting from the step
# before is never the one the next step talks to.
step=0
socket="$work/tmux.$step"
t() { tmux -S "$socket" -f /dev/null "$@"; }
# The magazine of the last start, if it still runs once its tmux server is
# gone, is ended at once: a sanitizer build can spin in its leak check at the
# hang-up for good on a loaded machine, and a test leaves nothing behind.
end_program() {
  local pid
  pid=$(cat "$work/pid" 2>/dev/null) || return 0
  [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$binary" ] && kill -KILL "$pid" 2>/dev/null
  return 0
}
next_server() {
  t kill-server 2>/dev/null || true
  end_program
  step=$((step + 1))
  socket="$work/tmux.$step"
}
cleanup() {
  local s
  for s in "$work"/tmux.*; do
    if [ -S "$s" ]; then tmux -S "$s" kill-server 2>/dev/null || true; fi
  done
  end_program
  rm -rf "$work"
}
trap cleanup EXIT

# The pane as text: wrapped lines joined, the labels' no-break spaces as spaces.
screen() { t capture-pane -p -J -t gvh | sed 's/\xc2\xa0/ /g'; }
fail() {
  echo "FAIL ($scenario): $*" >&2
  echo "--- the pane:" >&2
  screen >&2 || true
  [ -f "$work/trace" ] && { echo "--- the trace, keys and exit:" >&2; grep -E 'key|exit' "$work/trace" >&2 || true; }
  exit 1
}
# Waits until a condition holds, for at most wait_step_s (a sanitizer build
# on a loaded machine included).
eventually() {
  local what=$1; shift
  until_holds "$wait_step_s" "$@" || fail "$what"
}
# (grep reads it all: with pipefail, a grep -q that stops early fails the pipe.)
shows() { screen | grep -F -- "$1" >/dev/null; }
traced() {
  local n
  n=$(grep -cxE "[0-9]+ $1" "$work/trace" 2>/dev/null || true)
  [ "${n:-0}" -ge "${2:-1}" ]
}
ended() { shows "END-OF-RUN"; }
# The main menu, past the intro and the title screen (which waits for a key:
# a space, which the menus ignore).
main_menu_or_title() {
  shows "Back To The Real World" && return 0
  if ! [ -f "$work/title-key" ] && shows "edited by"; then
    t send-keys -t gvh Space
    touch "$work/title-key"
  fi
  return 1
}
wait_for_main_menu() { until_holds "$wait_long_s" main_menu_or_title || fail "the main menu never showed"; }
# Escape from the main menu, then the magazine's end. The key is typed again
# only if the magazine never read it (a key typed while a screen still builds
# may be dropped); one more Escape after the one read is never read: the end
# has begun.
escapes_read() { grep -c ' key 27 1$' "$work/trace" 2>/dev/null || true; }
escape_to_the_end() {
  local before
  before=$(escapes_read)
  for _ in 1 2 3 4; do
    t send-keys -t gvh Escape
    until_holds 30 eval 'ended || [ "$(escapes_read)" -gt "$before" ]' && break
  done
  until_holds "$wait_long_s" ended || fail "Escape did not end the magazine"
}

# The pane runs the magazine, then prints its status and the terminal's modes.
# `run_env` sets its environment, `run_options` adds options; everything it
# writes is kept in $work/raw (the magazine starts once tmux records).
run_env=""
run_options=""
start() {  # columns rows
  t new-session -d -s gvh -x "$1" -y "$2" \
    "cd '$work' && while [ ! -f go ]; do sleep 0.05; done; env $run_env sh -c 'echo \$\$ > pid; exec \"$binary\" --terminal --trace=trace $run_options'; echo status=\$?; stty -a; echo END-OF-RUN; sleep 600"
  t pipe-pane -t gvh -O "cat > '$work/raw'"
  t select-pane -t gvh -T "before the run"
  touch "$work/go"
}
title_is() { [ "$(t display -p -t gvh '#{pane_title}')" = "$1" ]; }

# A shell with job control runs it: when it stops, the shell prints the
# terminal's modes and waits for a line; then `fg`, and the modes at the end.
start_with_job_control() {
  cat >"$work/pane.sh" <<SCRIPT
set -m
cd '$work'
sh -c 'echo \$\$ > pid; exec "$binary" --terminal --trace=trace'
echo "STOPPED \$?"
stty -a
echo STOPPED-END
read -r _
fg
echo status=\$?
stty -a
echo END-OF-RUN
sleep 600
SCRIPT
  t new-session -d -s gvh -x 100 -y 30 "bash --norc --noprofile '$work/pane.sh'"
}

# The terminal's own modes: alternate screen, cursor shown, autowrap (1 or 0 each).
modes() { t display -p -t gvh '#{alternate_on} #{cursor_flag} #{wrap_flag}'; }

# After the run (or between FROM and TO lines the pane printed): the terminal
# is back in canonical mode, echoing, with signals, on the normal screen with
# the cursor shown and autowrap on.
check_terminal_restored() {  # [FROM TO]
  local modes
  modes=$(screen | sed -n "/^${1:-status=}/,/${2:-END-OF-RUN}/p")
  for mode in icanon echo isig icrnl ixon; do
    grep -qE "(^| )$mode( |\$)" <<<"$modes" || fail "the terminal is left without '$mode'"
  done
  [ "$(modes)" = "0 1 1" ] || fail "alternate screen, cursor shown, autowrap: $(modes), not 0 1 1"
}
pid() { cat "$work/pid"; }

main_labels=("Editorial" "Texts And Stories" "Glimmervoxhaven Memberlist" "How To Contact Us"
  "Copyright Notice" "Greetings" "Back To The Real World")
story_labels=("Joachim Hillway Part 1" "Joachim Hillway Part 2" "Glace Sanglate" "Et Si ?"
  "Archeologie" "Defaut De Fabrication" "The X-Philo")

case "$scenario" in
  menus)
    start 100 30
    wait_for_main_menu
    for label in "${main_labels[@]}"; do eventually "the main menu lacks '$label'" shows "$label"; done
    t send-keys -t gvh Down
    eventually "Down did not arrive as 0 80" traced "key 0 80"
    t send-keys -t gvh Enter
    eventually "the story menu never showed" shows "The X-Philo"
    for label in "${story_labels[@]}"; do eventually "the story menu lacks '$label'" shows "$label"; done
    # Enter on the first story opens it in the viewer; PgDn glides a page.
    t send-keys -t gvh Enter
    eventually "the first story did not open" shows "/302]"
    shows "AUTHOR" || fail "the article's header row is missing"
    t send-keys -t gvh PageDown
    eventually "PgDn did not move the story a page" shows "[ 32/302]"
    t send-keys -t gvh Escape
    eventually "the story menu did not come back" shows "The X-Philo"
    # Ctrl+C is a key, not the end.
    t send-keys -t gvh C-c
    eventually "Ctrl+C did not arrive as 3 46" traced "key 3 46"
    # tmux's own sequences for keys the menu ignores.
    t send-keys -t gvh F1 Home PageDown Left
    eventually "F1 did not arrive" traced "key 0 59"
    eventually "Home did not arrive" traced "key 0 71"
    eventually "PgDn did not arrive" traced "key 0 81" 2
    eventually "Left did not arrive" traced "key 0 75"
    shows "The X-Philo" || fail "the story menu went away"
    traced "exit [0-9]+" && fail "the magazine ended early"
    # A lone Escape, told from the start of a sequence, closes the story menu.
    t send-keys -t gvh Escape
    eventually "the lone Escape did not arrive" traced "key 27 1" 2
    eventually "the story menu did not close" eval '! shows "The X-Philo"'
    # A typed no-break space is character 255, the hidden article's key.
    t send-keys -t gvh -l $'\u00a0'
    eventually "the no-break space did not arrive as 255 0" traced "key 255 0"
    eventually "the hidden article did not open" shows "/ 22]"
    t send-keys -t gvh Escape
    eventually "Escape did not close the hidden article" eval '! shows "/ 22]" && shows "Back To The Real World"'
    escape_to_the_end
    shows "status=0" || fail "the exit status is not 0"
    # The last page stays above the prompt, as DOS left it.
    page_lines=$(screen | sed -n '1,/^status=/p' | grep -v '^status=' | grep -v '^glimmervoxhaven:' | grep -c '[^ ]' || true)
    [ "$page_lines" -ge 5 ] || fail "the closing screen did not stay above the prompt"
    check_terminal_restored
    ;;
  sigterm | crash)
    start 100 30
    wait_for_main_menu
    signal=TERM
    [ "$scenario" = crash ] && signal=SEGV
    kill -s "$signal" "$(pid)"
    eventually "the magazine did not end on SIG$signal" ended
    if [ "$scenario" = sigterm ]; then
      shows "status=143" || fail "SIGTERM did not end the magazine with status 143"
      traced "exit 143" || fail "the trace does not end with exit 143"
    else
      shows "status=0" && fail "a crash reported success"
    fi
    # The alternate screen is gone with the menu on it; the shell's screen is back.
    shows "Back To The Real World" && fail "the magazine's screen was left behind"
    check_terminal_restored
    ;;
  signals)
    # Every other signal whose default action ends a process, in the intro's
    # drawing: the terminal put back, status 128 + the signal's number.
    for signal in INT HUP QUIT USR1 USR2 ALRM PIPE; do
      start 100 30
      until_holds "$wait_long_s" eval '[ "$(modes)" = "1 0 0" ] && traced "mode 13h"' ||
        fail "SIG$signal: the magazine did not start"
      kill -s "$signal" "$(pid)"
      eventually "the magazine did not end on SIG$signal" ended
      status=$((128 + $(kill -l "$signal")))
      shows "status=$status" || fail "SIG$signal did not end the magazine with status $status"
      [ "$(grep -v vsync "$work/trace" | tail -n 1 | cut -d' ' -f2-)" = "exit $status" ] ||
        fail "SIG$signal: the trace does not end with exit $status"
      check_terminal_restored
      next_server
      rm -f "$work/trace" "$work/pid" "$work/go" "$work/raw"
    done
    ;;
  stop | suspend)
    # Stopped from outside (SIGTSTP), or by Ctrl+Z as in any full-screen
    # program, under a shell with job control: the shell gets its terminal
    # back; after `fg` the magazine takes it again and draws its screen anew.
    start_with_job_control
    wait_for_main_menu
    if [ "$scenario" = stop ]; then kill -s TSTP "$(pid)"; else t send-keys -t gvh C-z; fi
    eventually "the shell did not take over after ${scenario/stop/SIGTSTP}" shows "STOPPED-END"
    shows "STOPPED 148" || fail "the shell did not see the magazine stop"
    check_terminal_restored STOPPED STOPPED-END
    shows "Back To The Real World" && fail "the magazine's screen stayed while it was stopped"
    t send-keys -t gvh Enter  # the shell's read; then fg
    eventually "the menu did not come back after fg" shows "Back To The Real World"
    eventually "after fg: alternate screen, cursor, autowrap are $(modes)" eval '[ "$(modes)" = "1 0 0" ]'
    # Raw again: a key reaches the magazine at once, as itself.
    t send-keys -t gvh Down
    eventually "after fg, Down did not arrive as 0 80" traced "key 0 80"
    traced "key 26 44" && fail "Ctrl+Z reached the magazine"
    escape_to_the_end
    shows "status=0" || fail "the exit status is not 0"
    check_terminal_restored
    ;;
  resize)
    # The message, wrapped to the width, gives the size needed and the size it has.
    start 40 12
    until_holds "$wait_long_s" shows "80 x 25" || fail "no message about the terminal's size"
    shows "This one is 40 x 12" || fail "the message does not give the size"
    shows "ends it." || fail "the message is cut at the width"
    t resize-window -t gvh -x 70 -y 20
    eventually "the message does not follow the size" shows "This one is 70 x 20"
    t resize-window -t gvh -x 100 -y 30
    wait_for_main_menu
    escape_to_the_end
    shows "status=0" || fail "the exit status is not 0"
    check_terminal_restored
    ;;
  depth-24 | depth-256 | depth-16 | no-color | ascii)
    utf8="LANG=C.UTF-8 LC_ALL=C.UTF-8"
    case "$scenario" in
      depth-24) run_env="TERM=xterm-256color COLORTERM=truecolor $utf8"; highlight='48;2;170;0;0m' ;;
      depth-256) run_env="TERM=xterm-256color COLORTERM= $utf8"; highlight='48;5;124m' ;;
      depth-16) run_env="TERM=xterm COLORTERM= $utf8"; highlight='[[;]41[;m]' ;;
      no-color) run_env="TERM=xterm-256color COLORTERM=truecolor NO_COLOR=1 $utf8"; highlight='\[7m' ;;
      ascii) run_env="TERM=vt100 COLORTERM= LANG=C LC_ALL=C"; highlight='[[;]41[;m]' ;;
    esac
    start 100 30
    wait_for_main_menu
    for label in "${main_labels[@]}"; do eventually "the main menu lacks '$label'" shows "$label"; done
    # The highlight: the first entry, white on red (or in reverse video).
    line=$(t capture-pane -e -p -t gvh | grep -a "Editorial" || true)
    grep -aqP "$highlight(?:\x1b\[[0-9;]*m|[^A-Za-z\x1b])*Editorial" <<<"$line" || fail "the highlight is not '$highlight': $(cat -v <<<"$line")"
    # Nothing on the screen that is not the magazine's: no escape sequences
    # shown as text, no replacement characters.
    if screen | grep -aP '\x1b|\[[0-9;]+[mHJK]|\x{FFFD}' >/dev/null; then fail "stray bytes on the screen"; fi
    if [ "$scenario" = ascii ]; then
      screen | grep -q -- '+----' || fail "the frames are not drawn with + and -"
      screen | grep -q -- '|         Editorial          |' || fail "the menu's sides are not drawn with |"
    fi
    escape_to_the_end
    # (Without the start-up's question whether 24-bit colours are taken: a colour set and read back.)
    raw=$(sed 's/\x1b\[?2026[hl]//g; s/\x1b\[48;2;10;20;30m\x1bP\$qm//' "$work/raw" | cat -v)
    has() { grep -qE -- "$1" <<<"$raw"; }
    case "$scenario" in
      depth-24) has '\^\[\[[0-9;]*38;2;' || fail "no 24-bit colours sent" ;;
      depth-256)
        has '[[;]38;2;|[[;]48;2;' && fail "24-bit colours sent in 256-colour mode"
        has '[[;]38;5;' || fail "no 256-colour escapes sent" ;;
      depth-16 | ascii)
        has '[[;](38|48);[25];' && fail "24-bit or 256-colour escapes sent in 16-colour mode"
        has '\^\[\[[0-9;]*3[0-7][;m]' || fail "no 16-colour escapes sent" ;;
      no-color)
        # Every SGR parameter sent is one of reset, bold, blink, reverse and their offs.
        sgr=$(grep -oE '\^\[\[[0-9;]*m' <<<"$raw" | sed 's/\^\[\[//; s/m$//' | tr ';' '\n' | sort -u | tr '\n' ' ')
        for p in $sgr; do
          case "$p" in 0 | 1 | 5 | 7 | 22 | 25 | 27) ;; *) fail "colour parameter '$p' sent under NO_COLOR (all: $sgr)" ;; esac
        done ;;
    esac
    if [ "$scenario" = ascii ]; then
      LC_ALL=C grep -q $'[\x80-\xff]' "$work/raw" && fail "bytes outside ASCII sent in an ASCII locale"
    fi
    shows "status=0" || fail "the exit status is not 0"
    check_terminal_restored
    ;;
  mosaic-auto | mosaic-sextants)
    # The picture as cells while it stands: quadrants found by asking (tmux
    # shows no images and draws no sextants of its own), sextants when asked for.
    run_env="TERM=xterm-256color COLORTERM=truecolor LANG=C.UTF-8 LC_ALL=C.UTF-8"
    first=0x2596 last=0x259F
    if [ "$scenario" = mosaic-sextants ]; then run_options="--pictures=sextants"; first=0x1FB00 last=0x1FB3B; fi
    start 80 25
    until_holds "$wait_long_s" traced "pause 3000" || fail "the picture never stood"
    # The picture stands for 3 s of the program's clock: the pane shows it once
    # tmux has taken in what the magazine sent.
    count=0
    mosaic_shown() {
      count=$(screen | perl -CSD -ne '$n += () = /[\x{'"${first#0x}"'}-\x{'"${last#0x}"'}]/g; END { print $n + 0 }')
      [ "$count" -ge 200 ]
    }
    until_holds "$wait_step_s" mosaic_shown || fail "only $count cells of U+${first#0x}..U+${last#0x} in the picture"
    if screen | grep -aP '\x1b|\[[0-9;]+[mHJK]|\x{FFFD}' >/dev/null; then fail "stray bytes on the screen"; fi
    grep -q $'\x1b_G' "$work/raw" && grep -q $'\x1bP9;1q' "$work/raw" && fail "an image was sent to a terminal without pictures"
    kill -s TERM "$(cat "$work/pid")"
    eventually "the magazine did not end on SIGTERM" ended
    check_terminal_restored
    ;;
  host_keys)
    # Ctrl+F11, Ctrl+F12 and Ctrl+F10 as xterm sends them: each puts a note (the volume) into
    # the pane's title for a moment, the title saved first; then the terminal's own title comes
    # back; the title screen, which any key passes, stays and the trace shows no key. A real key
    # still passes it. The notes are checked in what the pane was sent, in order (a note lasts
    # 2 s, which a loaded machine may not leave time to see); tmux then shows its own title again.
    start 100 30
    until_holds "$wait_long_s" shows "edited by" || fail "the title screen never showed"
    title_is "before the run" || fail "the start changed the pane's title to '$(t display -p -t gvh '#{pane_title}')'"
    notes() { perl -0777 -ne 'print "$1|" while /\e\]2;Glimmervoxhaven Issue #2 - ([^\a]*)\a/g' "$work/raw"; }
    notes_are() { [ "$(notes)" = "$1" ]; }
    t send-keys -t gvh C-F11 C-F11
    until_holds "$wait_step_s" notes_are "volume 90 %|volume 80 %|" || fail "Ctrl+F11 did not note the volume: $(notes)"
    t send-keys -t gvh C-F12
    until_holds "$wait_step_s" notes_are "volume 90 %|volume 80 %|volume 90 %|" || fail "Ctrl+F12 did not note the volume: $(notes)"
    t send-keys -t gvh C-F10
    until_holds "$wait_step_s" notes_are "volume 90 %|volume 80 %|volume 90 %|sound muted|" || fail "Ctrl+F10 did not note the mute: $(notes)"
    eventually "the terminal's own title did not come back" title_is "before the run"
    # The title was saved before the first note and given back after the last.
    perl -0777 -ne 'exit !(/^(?:(?!\e\]2;).)*\e\[22;2t.*\e\]2;[^\a]*sound muted\a.*\e\[23;2t/s)' "$work/raw" ||
      fail "the title was not saved before the notes and given back after them"
    # (Runners cross the title screen's blanks: a word without one stays readable.)
    shows "v2.0" || fail "a host key passed the title screen"
    shows "Back To The Real World" && fail "a host key passed the title screen"
    traced "key .*" && fail "the magazine received a host key"
    t send-keys -t gvh Space
    eventually "Space did not reach the magazine" traced "key 32 57"
    ;;
  title)
    # tmux's pane title after a run is what it was before: inside tmux the
    # start-up asks nothing tmux would take for a title; where it cannot tell
    # (TMUX unset, TERM not tmux's), the title that came of its questions goes
    # back at once.
    for how in "" "-u TMUX -u STY TERM=xterm-256color"; do
      run_env=$how
      start 100 30
      wait_for_main_menu
      title_is "before the run" || fail "${how:-inside tmux}: the title is '$(t display -p -t gvh '#{pane_title}')' at the menu"
      escape_to_the_end
      shows "status=0" || fail "the exit status is not 0"
      title_is "before the run" || fail "${how:-inside tmux}: the title is '$(t display -p -t gvh '#{pane_title}')' after the run"
      if [ -z "$how" ]; then grep -q $'\x1b_G' "$work/raw" && fail "the kitty graphics query was sent inside tmux"; fi
      t kill-session -t gvh
      rm -f "$work/trace" "$work/pid" "$work/go" "$work/title-key"
    done
    ;;
  *)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac
echo "terminal in tmux: $scenario passed"
