# Sourced by the tests that need an X display of their own.
#   xvfb_up WORK WIDTHxHEIGHT: starts an Xvfb (its pid in $xvfb, for the caller's
#   clean-up) and points DISPLAY at it; the caller's `fail` reports a failure.
xvfb_up() {
  local work=$1 size=$2
  rm -f "$work/display"
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$work/display")"
}
