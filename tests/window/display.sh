# Sourced by the window tests: an X display of their own (Xvfb) with openbox as
# its window manager, in folder WORK. Sets DISPLAY and the pids xvfb and wm;
# calls the sourcing script's fail when either does not start.
#   start_display WORK WINDOW_PROBE
start_display() {
  local work=$1 probe=$2
  rm -f "$work/display"
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$work/display")"
  command -v openbox >/dev/null || fail "openbox is not installed (./build.sh installs it)"
  HOME="$work" XDG_CONFIG_HOME="$work" XDG_CACHE_HOME="$work" openbox --sm-disable >"$work/wm.log" 2>&1 &
  wm=$!
  "$probe" wm 20 || fail "openbox did not start: $(cat "$work/wm.log")"
}
