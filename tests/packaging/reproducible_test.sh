#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Two package builds of one source in two folders, the second under umask 077
# with another number of jobs, give bit-identical packages (SOURCE_DATE_EPOCH,
# no build path in what is built, modes set explicitly). Then nostrip in
# DEB_BUILD_OPTIONS keeps the debug info in the program and makes no -dbgsym.
#   tests/packaging/reproducible_test.sh SOURCE-DIR FIRST-DEB-WORK-DIR WORK-DIR
here=$(dirname "$(realpath "$0")")
source "$here/common.sh"
source_dir=$1
first=$2/deb
work=$3
rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
ls "$first"/glimmervoxhaven_*.deb >/dev/null 2>&1 || fail "no first package in $first (the deb test builds it)"

(umask 077 && DEB_BUILD_OPTIONS="parallel=2" "$source_dir/tools/make_deb.sh" "$work/deb" >"$work/debs" 2>"$work/deb.log") ||
  { tail -30 "$work/deb.log"; fail "the second tools/make_deb.sh"; }
for deb in "$first"/*.deb; do
  name=$(basename "$deb")
  [ -f "$work/deb/$name" ] || fail "the second build made no $name"
  a=$(sha256sum <"$deb") b=$(sha256sum <"$work/deb/$name")
  [ "$a" = "$b" ] || fail "$name differs between the two builds (${a%% *} against ${b%% *})"
  echo "reproducible: $name ${a%% *}"
done

DEB_BUILD_OPTIONS="nostrip parallel=2" "$source_dir/tools/make_deb.sh" "$work/deb" >"$work/debs" 2>"$work/nostrip.log" ||
  { tail -30 "$work/nostrip.log"; fail "tools/make_deb.sh with nostrip"; }
[ "$(wc -l <"$work/debs")" -eq 1 ] || fail "with nostrip, make_deb.sh made a -dbgsym package still"
dpkg -x "$(cat "$work/debs")" "$work/unpacked" || fail "dpkg -x"
readelf -SW "$work/unpacked/usr/games/glimmervoxhaven" | grep -q "\.debug_info" ||
  fail "with nostrip, the program lost its debug info"
echo "reproducible: all checks passed"
