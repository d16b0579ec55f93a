# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Sourced by the window tests and the picture terminals' test: an X display of
# their own (Xvfb), with openbox as its window manager for a window, and the way
# to end what a test started (the pids: the program's in app, the window
# manager's in wm, the X server's in xvfb, a title follower's in spy).

source "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/../wait.sh"
# In the sanitizer build: the system's libraries keep some memory to the end.
export LSAN_OPTIONS="suppressions=$(dirname "$(realpath "${BASH_SOURCE[0]}")")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
xvfb=""
wm=""
app=""
spy=""

stop_processes() {
  if [ -n "$spy" ]; then kill "$spy" 2>/dev/null || true; wait "$spy" 2>/dev/null || true; fi
  if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then kill -KILL "$app" 2>/dev/null || true; fi
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
}

# What a failing test prints of the processes it started, so that a failure
# seen once under load can be told apart: the program still alive and where
# it waits, the window's state, whether the window manager still runs.
describe_processes() {
  echo "--- processes"
  if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then
    echo "the program ($app) runs: $(cut -d' ' -f3 "/proc/$app/stat" 2>/dev/null), waiting in $(cat "/proc/$app/wchan" 2>/dev/null)"
    if command -v gdb >/dev/null; then
      timeout 60 gdb -p "$app" -batch -ex 'thread apply all bt 12' 2>/dev/null | grep -E '^(Thread|#)' | head -n 60
    fi
  else
    echo "the program has ended"
  fi
  if [ -n "${wid:-}" ] && command -v xwininfo >/dev/null; then
    timeout 10 xwininfo -id "$wid" 2>&1 | grep -E 'Map State|Width|Height|error' || true
  fi
  if [ -n "$wm" ]; then
    if kill -0 "$wm" 2>/dev/null; then echo "the window manager ($wm) runs"; else echo "the window manager has ended"; fi
  fi
  [ -s "${work:-}/wm.log" ] && { echo "--- the window manager's log"; tail -n 20 "$work/wm.log"; }
  [ -s "${work:-}/xvfb.log" ] && { echo "--- the X server's log"; tail -n 20 "$work/xvfb.log"; }
  return 0
}

# Writes every title window ID takes into FILE, a line each, as the X server
# tells of them (in the background, pid in spy): a note that stands 2 s is seen
# however slowly the test looks. Fails (status 1) when nothing can be followed.
#   follow_titles WINDOW_PROBE ID FILE
follow_titles() {
  "$1" titles "$2" 3600 >"$3" &
  spy=$!
  until_holds "$wait_step_s" test -s "$3"
}

# Starts an X server alone in folder WORK, of SIZE (1280x1024 unless given),
# and sets DISPLAY and xvfb; calls the sourcing script's fail when it does not start.
# The server picks a display number no other server holds (-displayfd), so
# tests and test runs side by side never share one.
#   start_x_server WORK [WIDTHxHEIGHT]
start_x_server() {
  local work=$1 size=${2:-1280x1024}
  # The sound library's runtime folder in WORK too: without one it makes a
  # /tmp/pulse-* folder for every new HOME, and nobody removes them.
  mkdir -p -m 0700 "$work/runtime"
  export XDG_RUNTIME_DIR="$work/runtime"
  rm -f "$work/display"
  exec 3>"$work/display"
  # -noreset: left by its last client (a probe, xdotool), the server would
  # start over, and a client connecting meanwhile is turned away.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  exec 3>&-
  until_holds "$wait_step_s" test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# The X server with openbox on it, in folder WORK: sets DISPLAY, xvfb and wm.
#   start_display WORK WINDOW_PROBE
start_display() {
  local work=$1 probe=$2
  start_x_server "$work"
  command -v openbox >/dev/null || fail "openbox is not installed (./build.sh installs it)"
  HOME="$work" XDG_CONFIG_HOME="$work" XDG_CACHE_HOME="$work" openbox --sm-disable >"$work/wm.log" 2>&1 &
  wm=$!
  "$probe" wm "$wait_step_s" || fail "openbox did not start: $(cat "$work/wm.log")"
}
