#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# A packager's plain build: Release, the program alone, warnings as errors (so a
# warning of g++ in Release, which inlines more, fails here). The prefix test
# installs from it.
#   tests/packaging/release_build.sh SOURCE-DIR BUILD-DIR
source "$(dirname "$0")/common.sh"
rm -rf "$2" && mkdir -p "$2" || fail "cannot make $2"
cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DGVH_WERROR=ON -DBUILD_TESTING=OFF >"$2.log" 2>&1 &&
  cmake --build "$2" -j "$test_jobs" >>"$2.log" 2>&1 || { tail -40 "$2.log"; fail "the Release build"; }
echo "release build: done"
