#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# A missing build input stops the configure (not the build later) with its name
# and the Debian package that brings it: the BIOS font (GVH_ROM_FONT), a library
# pkg-config cannot find, FFmpeg's libraries when recording is asked for.
#   tests/packaging/configure_checks_test.sh SOURCE-DIR WORK-DIR
source "$(dirname "$0")/common.sh"
source_dir=$1
work=$2
rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
check() {  # expected-text environment... -- cmake-arguments...
  local expected=$1 env=() log=$work/configure.log; shift
  while [ "$1" != -- ]; do env+=("$1"); shift; done; shift
  rm -rf "$work/tree"
  if env "${env[@]}" cmake -S "$source_dir" -B "$work/tree" -DBUILD_TESTING=OFF "$@" >"$log" 2>&1; then
    fail "the configure with $* ${env[*]} succeeded"
  fi
  # (CMake wraps its messages: read them as one line.)
  tr '\n' ' ' <"$log" | tr -s ' ' | grep -q "$expected" || { tail -20 "$log"; fail "the configure's error does not say '$expected'"; }
}
check "GVH_ROM_FONT: no font at '/nonexistent/font.ttf'.*fonts-pc-extra" -- -DGVH_ROM_FONT=/nonexistent/font.ttf
check "libpng: not found by pkg-config (Debian's package: libpng-dev)" PKG_CONFIG_LIBDIR=/nonexistent --
# pkg-config's folders without FFmpeg's .pc files.
mkdir -p "$work/pc"
for dir in $(pkg-config --variable pc_path pkg-config | tr ':' ' '); do
  for pc in "$dir"/*.pc; do
    [ -e "$pc" ] || continue
    case $(basename "$pc") in libav*|libsw*|libpostproc*) ;; *) ln -sf "$pc" "$work/pc/" ;; esac
  done
done
check "libavformat.*Debian's package: libavformat-dev" PKG_CONFIG_PATH= \
  PKG_CONFIG_LIBDIR="$work/pc" -- -DGVH_RECORD=ON
# AUTO without FFmpeg: a configure that goes on, recording off, and says so.
rm -rf "$work/tree"
PKG_CONFIG_PATH= PKG_CONFIG_LIBDIR="$work/pc" cmake -S "$source_dir" -B "$work/tree" -DBUILD_TESTING=OFF \
  -DGVH_RECORD=AUTO >"$work/auto.log" 2>&1 || { tail -20 "$work/auto.log"; fail "GVH_RECORD=AUTO without FFmpeg"; }
grep -q "Recording (--record) off: FFmpeg's libraries are missing" "$work/auto.log" ||
  fail "GVH_RECORD=AUTO without FFmpeg does not say recording is off"
echo "configure checks: all passed"
