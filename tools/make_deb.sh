#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Builds the Debian package in BUILD-DIR as Debian's own tooling would: the
# program alone (no tests), with dpkg-buildflags' flags and hardening=+all,
# installed under /usr; the debug info split off into a -dbgsym package (unless
# DEB_BUILD_OPTIONS has nostrip); dependencies from dpkg-shlibdeps; files 0644,
# folders and programs 0755 whatever the umask; every time stamp
# SOURCE_DATE_EPOCH (the last commit's, else the top changelog entry's), so two
# builds of one source are bit-identical. DEB_BUILD_OPTIONS parallel=N sets the
# build's jobs; GVH_DEB_REVISION the Debian revision (default 1). Prints the
# package's path, then the -dbgsym package's when there is one.
#
#   tools/make_deb.sh BUILD-DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: tools/make_deb.sh BUILD-DIR" >&2; exit 2; }
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(mkdir -p "$1" && cd "$1" && pwd)
fail() { echo "make_deb: $*" >&2; exit 1; }
for tool in dpkg-buildflags dpkg-shlibdeps dpkg-deb dpkg-parsechangelog objcopy strip readelf; do
  command -v "$tool" >/dev/null || fail "$tool is missing (Debian's packages dpkg-dev and binutils)"
done

version=$(sed -n 's/^project(glimmervoxhaven VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || fail "no project(VERSION) in CMakeLists.txt"
revision=${GVH_DEB_REVISION:-1}
[[ $revision =~ ^[0-9A-Za-z.+~]+$ ]] || fail "GVH_DEB_REVISION '$revision' is not a Debian revision"
deb_version=$version-$revision
arch=$(dpkg --print-architecture)

# The changelog as the package carries it: the top entry with the Debian revision.
work=$build_dir/deb-work
rm -rf "$work" && mkdir -p "$work/debian"
sed "1s/@GVH_PACKAGE_VERSION@/$deb_version/" "$source_dir/packaging/changelog.in" >"$work/debian/changelog"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1 &&
     [ "$(git -C "$source_dir" rev-parse --show-toplevel)" = "$source_dir" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct)
  else
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$work/debian/changelog" -STimestamp)
  fi
fi
export SOURCE_DATE_EPOCH

jobs=$(nproc 2>/dev/null || echo 2)
strip_debug=yes
for option in ${DEB_BUILD_OPTIONS:-}; do
  case $option in
    parallel=*) jobs=${option#parallel=} ;;
    nostrip) strip_debug=no ;;
  esac
done
[[ $jobs =~ ^[1-9][0-9]*$ ]] || fail "DEB_BUILD_OPTIONS parallel=$jobs is not a number of jobs"

# Debian's flags, all hardening on (bindnow and PIE included); paths of the
# build and source folders left out of the objects, so where it is built does
# not change what is built.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all${DEB_BUILD_MAINT_OPTIONS:+ $DEB_BUILD_MAINT_OPTIONS}"
# (dpkg-buildflags maps the folder it runs in: the build folder, then. Of
# several maps the last that matches wins: the build folder may lie inside the
# source tree, so its map comes last.)
cd "$build_dir"
prefix_maps="-ffile-prefix-map=$source_dir=. -ffile-prefix-map=$build_dir=."
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr \
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $cppflags $prefix_maps" \
  "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CFLAGS) $cppflags $prefix_maps" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" \
  "-DCMAKE_SHARED_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" \
  "-DCMAKE_MODULE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >&2
cmake --build "$build_dir" -j "$jobs" >&2

root=$work/debian/glimmervoxhaven
debug_root=$work/debian/glimmervoxhaven-dbgsym
DESTDIR=$root cmake --install "$build_dir" >&2
doc=$root/usr/share/doc/glimmervoxhaven
rm -f "$doc/changelog.gz"
gzip -9n -c "$work/debian/changelog" >"$doc/changelog.Debian.gz"
mkdir -p "$root/usr/share/lintian/overrides"
cp "$source_dir/packaging/lintian-overrides" "$root/usr/share/lintian/overrides/glimmervoxhaven"

# The debug info into the -dbgsym package, by build id, as dh_strip does.
mapfile -t elf_files < <(cd "$root" && find . -type f -exec sh -c 'head -c 4 "$1" | grep -q "^.ELF"' _ {} \; -printf '%P\n' | LC_ALL=C sort)
build_ids=()
for file in "${elf_files[@]}"; do
  [ "$strip_debug" = yes ] || break
  id=$(readelf -n "$root/$file" | sed -n 's/^ *Build ID: \([0-9a-f]*\)$/\1/p')
  [ -n "$id" ] || fail "$file has no build id"
  debug_file=$debug_root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  mkdir -p "$(dirname "$debug_file")"
  objcopy --only-keep-debug --compress-debug-sections "$root/$file" "$debug_file"
  strip --remove-section=.comment --remove-section=.note --strip-unneeded "$root/$file"
  objcopy --add-gnu-debuglink "$debug_file" "$root/$file"
  build_ids+=("$id")
done

# What the programs link decides the dependencies (dpkg-shlibdeps reads the
# package's name from a debian/control).
# (it finds the package's root by its DEBIAN folder).
printf 'Source: glimmervoxhaven\n\nPackage: glimmervoxhaven\nArchitecture: any\n' >"$work/debian/control"
mkdir -p "$root/DEBIAN"
(cd "$work" && dpkg-shlibdeps -O "${elf_files[@]/#/-edebian/glimmervoxhaven/}") >"$work/substvars"
depends=$(sed -n 's/^shlibs:Depends=//p' "$work/substvars")
[ -n "$depends" ] || fail "dpkg-shlibdeps found no dependencies"

# Modes and times as a clean Debian build has them, whatever the umask.
normalise() {  # root
  find "$1" -type d -exec chmod 0755 {} +
  find "$1" -type f -exec chmod 0644 {} +
  if [ -d "$1/usr/games" ]; then find "$1/usr/games" -type f -exec chmod 0755 {} +; fi
  find "$1" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
}
md5sums() {  # root
  (cd "$1" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | LC_ALL=C sort -z | xargs -0r md5sum)
}
installed_size() {  # root: KiB, as dpkg-gencontrol counts (each file rounded up)
  find "$1" ! -path "$1/DEBIAN*" \( -type f -printf '%s\n' -o -printf '1024\n' \) |
    awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }'
}
build_deb() {  # root control-text output
  local root=$1
  mkdir -p "$root/DEBIAN"
  md5sums "$root" >"$root/DEBIAN/md5sums"
  printf '%s\n' "$2" | sed "s/@SIZE@/$(installed_size "$root")/" >"$root/DEBIAN/control"
  normalise "$root"
  dpkg-deb --root-owner-group -Zxz --build "$root" "$3" >&2
}

maintainer=$(sed -n 's/^ -- \(.*>\)  .*/\1/p' "$work/debian/changelog" | head -n 1)
deb=$build_dir/glimmervoxhaven_${deb_version}_$arch.deb
rm -f "$build_dir"/glimmervoxhaven*.deb
build_deb "$root" "Package: glimmervoxhaven
Version: $deb_version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: @SIZE@
Depends: $depends
Section: games
Priority: optional
Description: 1994 disk magazine rebuilt for today's machines
 Glimmervoxhaven Issue #2 is a disk magazine as a 1990s DOS program: an intro
 on a 320x200 VGA screen with palette cross-fades, a picture and FM music; a
 text-mode title screen with little runners; menus in frames that grow from
 their centre; thirteen French articles in a smooth-scrolling viewer; and a
 closing screen. It runs on a small virtual PC of its own, in a window, in a
 text terminal, or headless for tests and recordings." "$deb"
echo "$deb"

if [ "${#build_ids[@]}" -gt 0 ]; then
  # Its documentation is the program's, as Debian's -dbgsym packages have it.
  mkdir -p "$debug_root/usr/share/doc"
  ln -s glimmervoxhaven "$debug_root/usr/share/doc/glimmervoxhaven-dbgsym"
  dbgsym=$build_dir/glimmervoxhaven-dbgsym_${deb_version}_$arch.deb
  build_deb "$debug_root" "Package: glimmervoxhaven-dbgsym
Source: glimmervoxhaven
Version: $deb_version
Auto-Built-Package: debug-symbols
Architecture: $arch
Maintainer: $maintainer
Installed-Size: @SIZE@
Depends: glimmervoxhaven (= $deb_version)
Section: debug
Priority: optional
Description: debug symbols for glimmervoxhaven
Build-Ids: ${build_ids[*]}" "$dbgsym"
  echo "$dbgsym"
fi
