#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# `./build.sh web`'s server (tools/web/serve.sh): a taken port says so in one
# line with the option that picks another, no traceback, status 1; a PORT that
# is not a number, status 2; a free port serves the site.
# usage: serve_test.sh
set -euo pipefail
here=$(dirname "$(realpath "$0")")
serve="$here/../../tools/web/serve.sh"
source "$here/../wait.sh"
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {  # what, condition status
  if [ "$2" -eq 0 ]; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}
mkdir "$work/site"
echo '<!doctype html><title>site</title>' >"$work/site/index.html"

# Waits until FILE holds a line (at most the common cap for a step) and prints it.
first_line() {
  until_holds "$wait_step_s" test -s "$1" || return 1
  head -n 1 "$1"
}

# A port another program holds: a listener on a free port.
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen()
print(s.getsockname()[1], flush=True); time.sleep(3600)' >"$work/taken" &
pids+=($!)
taken=$(first_line "$work/taken")
status=0
"$serve" "$taken" "$work/site" >"$work/out" 2>"$work/err" || status=$?
check "a taken port: status 1" "$([ "$status" -eq 1 ]; echo $?)"
check "a taken port: one line naming it and the option that picks another" \
  "$([ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "port $taken on 127.0.0.1 is taken" "$work/err" &&
     grep -q "./build.sh web PORT" "$work/err"; echo $?)"
check "a taken port: no traceback" "$(! grep -q Traceback "$work/err" "$work/out"; echo $?)"

for bad in 80x 0 65536 ""; do
  status=0
  "$serve" "$bad" "$work/site" >/dev/null 2>"$work/err" || status=$?
  check "'$bad' is not a port: status 2, said so" "$([ "$status" -eq 2 ] && grep -q "is not a port number" "$work/err"; echo $?)"
done

# A free port: what the listener had, once it is gone.
free=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$serve" "$free" "$work/site" >"$work/served" 2>/dev/null &
pids+=($!)
announced=$(first_line "$work/served" || true)
check "a free port: the address to open" "$([[ $announced == *"http://127.0.0.1:$free/"* ]]; echo $?)"
page=$(python3 -c 'import sys, urllib.request
print(urllib.request.urlopen(sys.argv[1], timeout=20).read().decode())' "http://127.0.0.1:$free/" 2>/dev/null || true)
check "a free port: the site is served" "$([[ $page == *"<title>site</title>"* ]]; echo $?)"

[ "$failures" -eq 0 ] && echo "serve test passed" || { echo "$failures checks failed"; exit 1; }
