# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
#
# Sourced by the shell tests: a wait that ends as soon as what it waits for
# holds, and gives up only after a cap generous enough for a sanitizer build
# on two loaded cores. A test never decides on a fixed sleep: it waits until
# the thing it checks has happened, at most so long.
#
#   until_holds SECONDS COMMAND [ARGUMENT...]
#     runs COMMAND every 0.1 s until it succeeds (status 0), or until SECONDS
#     of wall time have passed (status 1; COMMAND ran at least once more at
#     the end, so a slow COMMAND still gets its last chance).

# The caps the tests use: a step that follows at once from a key or a signal,
# and a stretch of real time (the intro, a program's start in a sanitizer build).
wait_step_s=120
wait_long_s=240

until_holds() {
  local cap=$1 end
  shift
  end=$((SECONDS + cap))
  while [ "$SECONDS" -lt "$end" ]; do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  "$@"
}
