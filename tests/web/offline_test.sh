#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The web edition built offline: tools/web/build_site.sh with the AdPlug and
# libbinio sources given (GVH_ADPLUG_SOURCE_DIR, GVH_BINIO_SOURCE_DIR) in a
# network namespace of its own with no network (as root; elsewhere it just
# runs), into a fresh folder: it fetches nothing, and its site is the first's.
#   tests/web/offline_test.sh GENERATED FIRST-WEB-DIR WORK-DIR
set -u
fail() { echo "FAIL: $*"; exit 1; }
here=$(dirname "$(realpath "$0")")
generated=$1
first=$2
work=$3
rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
adplug=$(sed -n 's/^GVH_ADPLUG_SOURCE_DIR:PATH=//p' "$first/CMakeCache.txt")
binio=$(sed -n 's/^GVH_BINIO_SOURCE_DIR:PATH=//p' "$first/CMakeCache.txt")
[ -d "$adplug" ] && [ -d "$binio" ] || fail "the first web build names no AdPlug and libbinio sources"
cp -a "$adplug" "$binio" "$work/" || fail "cannot copy the sources"
build() {
  GVH_ADPLUG_SOURCE_DIR="$work/$(basename "$adplug")" GVH_BINIO_SOURCE_DIR="$work/$(basename "$binio")" \
    "$here/../../tools/web/build_site.sh" "$generated" "$work/web"
}
if [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null; then
  export -f build && export here generated work adplug binio
  unshare --net bash -c build >"$work/build.log" 2>&1
else
  build >"$work/build.log" 2>&1
fi || { tail -30 "$work/build.log"; fail "the offline web build"; }
[ ! -e "$work/web/third_party" ] || fail "the offline build fetched sources"
for file in index.html glimmervoxhaven.js glimmervoxhaven.wasm credits.html; do
  cmp -s "$first/site/$file" "$work/web/site/$file" || fail "the offline site's $file differs from the first"
done
echo "offline: all checks passed"
