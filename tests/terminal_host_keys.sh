#!/usr/bin/env bash
# The host keys in a real terminal: tmux sends Ctrl+F11, Ctrl+F12 and Ctrl+F10
# as xterm does; the pane's title shows the volume for a moment and then gets
# its own title back, and the magazine never sees the keys (the title screen,
# which any key passes, stays, and the trace shows no key).
#   terminal_host_keys.sh BINARY
set -euo pipefail
binary=$(realpath "$1")
command -v tmux >/dev/null || { echo "FAIL: tmux is not installed (./build.sh installs it)" >&2; exit 1; }
work=$(mktemp -d)
socket="gvh-host-keys-$$"
export TERM=xterm-256color
t() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { t kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

fail() {
  echo "FAIL (host keys): $*" >&2
  t capture-pane -p -t gvh >&2 || true
  [ -f "$work/trace" ] && grep -E 'key|exit' "$work/trace" >&2
  exit 1
}
eventually() {  # what, command...: for at most 60 s (a slow sanitizer build included)
  local what=$1; shift
  for _ in $(seq 600); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  fail "$what"
}
shows() { t capture-pane -p -t gvh | grep -F -- "$1" >/dev/null; }
title_is() { [ "$(t display -p -t gvh '#{pane_title}')" = "$1" ]; }
key_events() { grep -c ' key ' "$work/trace" || true; }

t new-session -d -s gvh -x 100 -y 30 "cd '$work' && exec '$binary' --terminal --mute --trace=trace; sleep 600"
t select-pane -t gvh -T "before the run"
eventually "the title screen never showed" shows "edited by"
t send-keys -t gvh C-F11 C-F11
eventually "Ctrl+F11 did not show the volume" title_is "Glimmervoxhaven Issue #2 - volume 80 %"
t send-keys -t gvh C-F12
eventually "Ctrl+F12 did not show the volume" title_is "Glimmervoxhaven Issue #2 - volume 90 %"
t send-keys -t gvh C-F10
eventually "Ctrl+F10 did not mute" title_is "Glimmervoxhaven Issue #2 - sound muted"
eventually "the terminal's own title did not come back" title_is "before the run"
shows "edited by" || fail "a host key passed the title screen"
[ "$(key_events)" = 0 ] || fail "the magazine received a host key"
# A real key still passes the title screen.
t send-keys -t gvh Space
eventually "Space did not reach the magazine" grep -q ' key 32 57$' "$work/trace"
echo "terminal host keys: passed"
