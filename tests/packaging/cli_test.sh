#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The command line as scripts and shells meet it: --help and --version that
# cannot be written (a full disk: /dev/full) fail with status 4 and say why; an
# unknown option prints one line and where to look, status 2, nothing on
# standard output.
#   tests/packaging/cli_test.sh GLIMMERVOXHAVEN
source "$(dirname "$0")/common.sh"
bin=$1
for option in --help --version; do
  err=$("$bin" "$option" 2>&1 >/dev/full)
  status=$?
  [ $status -eq 4 ] || fail "$option >/dev/full: status $status, not 4"
  [[ $err == "glimmervoxhaven: cannot write the "*" to standard output: No space left on device" ]] ||
    fail "$option >/dev/full says '$err'"
  "$bin" "$option" >/dev/null || fail "$option to a writable output fails"
done
"$bin" --help | head -n 1 | grep -q "^usage: glimmervoxhaven" || fail "--help shows no usage line"
for bad in --frobnicate --mute=1 --opl=fast; do
  out=$("$bin" "$bad" 2>"${TMPDIR:-/tmp}/gvh-cli-err.$$")
  status=$?
  err=$(cat "${TMPDIR:-/tmp}/gvh-cli-err.$$"); rm -f "${TMPDIR:-/tmp}/gvh-cli-err.$$"
  [ $status -eq 2 ] || fail "$bad: status $status, not 2"
  [ -z "$out" ] || fail "$bad: printed '$out' on standard output"
  [ "$(echo "$err" | wc -l)" -eq 2 ] || fail "$bad: not two lines on standard error: $err"
  [[ $(echo "$err" | head -n 1) == "glimmervoxhaven: "* ]] || fail "$bad: the error line is '$err'"
  [ "$(echo "$err" | tail -n 1)" = "Try 'glimmervoxhaven --help' for more information." ] ||
    fail "$bad: no 'Try glimmervoxhaven --help' line: $err"
done
echo "cli: all checks passed"
