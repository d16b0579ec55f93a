#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# `./build.sh dist` makes glimmervoxhaven-VERSION.tar.xz and its SHA-256 from
# the committed tree: one top folder, no build folders. Unpacked, the tarball
# builds out of its tree with the tree read-only (a read-only bind mount as
# root, whom file modes do not stop; the modes otherwise), and afterwards every
# file and folder of the tree is as it was.
#   tests/packaging/dist_test.sh SOURCE-DIR WORK-DIR
here=$(dirname "$(realpath "$0")")
source "$here/common.sh"
source_dir=$1
work=$2
[ -z "$(ls -A "$work" 2>/dev/null)" ] || chmod -R u+w "$work" 2>/dev/null
rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
trap 'chmod -R u+w "$work" 2>/dev/null' EXIT
version=$(project_version "$source_dir")
name=glimmervoxhaven-$version

git -C "$source_dir" rev-parse HEAD >/dev/null 2>&1 || { echo "dist: not a git tree, nothing to archive; skipped"; exit 0; }
out=$("$source_dir/build.sh" dist 2>"$work/dist.log") || { cat "$work/dist.log"; fail "./build.sh dist"; }
tarball=$source_dir/build-dist/$name.tar.xz
echo "$out" | grep -qx "build-dist/$name.tar.xz" || fail "./build.sh dist says '$out'"
(cd "$source_dir/build-dist" && sha256sum --quiet -c "$name.tar.xz.sha256") || fail "the tarball's sha256 does not check"

tar -tJf "$tarball" >"$work/listing" || fail "tar cannot read $tarball"
bad=$(grep -v "^$name/" "$work/listing" | head -n 3)
[ -z "$bad" ] || fail "entries outside $name/: $bad"
bad=$(grep -E "^$name/(build[^/]*|usr)/" "$work/listing" | head -n 3)
[ -z "$bad" ] || fail "build folders or a usr/ prefix in the tarball: $bad"
for file in CMakeLists.txt LICENSE build.sh packaging/copyright; do
  grep -qx "$name/$file" "$work/listing" || fail "the tarball lacks $file"
done
[ "$(git -C "$source_dir" ls-files | wc -l)" -eq "$(grep -vc '/$' "$work/listing")" ] ||
  fail "the tarball does not hold exactly the committed files"

tar -xJf "$tarball" -C "$work" || fail "cannot unpack the tarball"
tree=$work/$name
state() { (cd "$tree" && find . -printf '%p %y %m %s %T@\n' | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort); }
state >"$work/before"
build_out_of_tree() {
  cmake -S "$tree" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
    cmake --build "$work/build" -j "$test_jobs"
}
if [ "$(id -u)" -eq 0 ]; then
  export -f build_out_of_tree
  export tree work test_jobs
  unshare --mount bash -c 'mount --bind -o ro "$tree" "$tree" && touch "$tree/probe" 2>/dev/null && exit 99
                           build_out_of_tree' >"$work/build.log" 2>&1
else
  chmod -R a-w "$tree" && build_out_of_tree >"$work/build.log" 2>&1
fi
status=$?
[ $status -ne 99 ] || fail "the tree was not read-only"
[ $status -eq 0 ] || { tail -30 "$work/build.log"; fail "the build from the tarball, out of tree, source read-only"; }
[ "$("$work/build/glimmervoxhaven" --version)" = "glimmervoxhaven $version" ] || fail "the tarball's build does not run"
state >"$work/after"
diff "$work/before" "$work/after" >"$work/changes" || { head -20 "$work/changes"; fail "the build changed the source tree"; }
echo "dist: $(stat -c %s "$tarball") bytes; all checks passed"
