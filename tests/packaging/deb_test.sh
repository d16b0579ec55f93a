#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The Debian package as tools/make_deb.sh builds it, read by Debian's tools:
# lintian --pedantic finds nothing (beyond packaging/lintian-overrides), the
# control names the version with its Debian revision, the program is hardened
# (PIE, full RELRO with bindnow, stack protector, fortified calls) and stripped,
# its debug info in the -dbgsym package under its build id, and the unpacked
# package runs and holds what an installed tree must.
#   tests/packaging/deb_test.sh SOURCE-DIR WORK-DIR
here=$(dirname "$(realpath "$0")")
source "$here/common.sh"
source_dir=$1
work=$2
rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
version=$(project_version "$source_dir")

mapfile -t debs < <(DEB_BUILD_OPTIONS="parallel=$test_jobs" "$source_dir/tools/make_deb.sh" "$work/deb" 2>"$work/deb.log") ||
  { tail -30 "$work/deb.log"; fail "tools/make_deb.sh"; }
[ "${#debs[@]}" -eq 2 ] || fail "make_deb.sh made ${#debs[*]} packages, not the program's and its -dbgsym"
deb=${debs[0]}
dbgsym=${debs[1]}
for flag in -fstack-protector-strong -D_FORTIFY_SOURCE=2 "-z,now"; do
  grep -q -- "$flag" "$work/deb/CMakeCache.txt" || fail "the package build lacks dpkg-buildflags' $flag"
done

# Its temporary files in the work folder: lintian leaves some of its caches
# (mldbm-elf-*) behind in /tmp otherwise, two a run.
rm -rf "$work/lintian-tmp" && mkdir -p "$work/lintian-tmp"
TMPDIR="$work/lintian-tmp" lintian --pedantic -I -E "$deb" "$dbgsym" >"$work/lintian.log" 2>&1
grep -v "running with root privileges" "$work/lintian.log" >"$work/lintian.tags" || true
[ ! -s "$work/lintian.tags" ] || { cat "$work/lintian.tags"; fail "lintian reports the lines above"; }

info=$(dpkg-deb --info "$deb") || fail "dpkg-deb --info"
for field in "Package: glimmervoxhaven" "Version: $version-1" "Section: games" "Depends: .*libsdl2" \
  "Depends: .*libadplug"; do
  echo "$info" | grep -q "^ $field" || fail "the package's control lacks '$field'"
done
! echo "$info" | grep -q "^ Homepage:" || fail "the control has a Homepage, and the project has none yet"
[ "$(dpkg-deb --field "$dbgsym" Depends)" = "glimmervoxhaven (= $version-1)" ] ||
  fail "the -dbgsym package does not depend on its program's exact version"

unpacked=$work/unpacked
dpkg -x "$deb" "$unpacked" && dpkg -x "$dbgsym" "$work/unpacked-dbgsym" || fail "dpkg -x"
bin=$unpacked/usr/games/glimmervoxhaven
check_installed_tree "$unpacked" /usr "$bin" "$version" "$work" changelog.Debian.gz
cmp -s "$unpacked/usr/share/doc/glimmervoxhaven/copyright" "$source_dir/packaging/copyright" ||
  fail "the package's copyright is not packaging/copyright"

# Hardening, as readelf shows it.
readelf -h "$bin" | grep -q "Type: *DYN" || fail "the program is not position-independent"
readelf -lW "$bin" | grep -q GNU_RELRO || fail "no RELRO segment"
readelf -dW "$bin" | grep -Eq "BIND_NOW|FLAGS_1.*NOW" || fail "not linked with bindnow"
symbols=$(readelf --dyn-syms -W "$bin")
echo "$symbols" | grep -q "__stack_chk_fail" || fail "no stack protector"
echo "$symbols" | grep -q "__[a-z]*_chk@" || fail "no fortified calls"

# The debug info of the program and the recorder module, each under its build
# id, and each pointing at its debug file.
build_ids=" $(dpkg-deb --field "$dbgsym" Build-Ids) "
for elf in "$bin" "$unpacked/usr/lib/glimmervoxhaven/glimmervoxhaven-record.so"; do
  id=$(readelf -n "$elf" | sed -n 's/^ *Build ID: //p')
  debug=$work/unpacked-dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  [ -s "$debug" ] || fail "the -dbgsym package lacks ${debug#"$work/unpacked-dbgsym"} for $(basename "$elf")"
  readelf -SW "$debug" | grep -q "\.debug_info" || fail "the debug file of $(basename "$elf") holds no debug info"
  [[ $build_ids == *" $id "* ]] || fail "the -dbgsym's Build-Ids lacks $(basename "$elf")'s $id"
  readelf -p .gnu_debuglink "$elf" | grep -q "${id:2}.debug" || fail "$(basename "$elf") has no debug link"
  ! readelf -SW "$elf" | grep -q "\.debug_info" || fail "$(basename "$elf") in the package is not stripped"
done

# Modes, whatever the umask the build ran under.
bad=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--)$/ && $6 != "./usr/games/glimmervoxhaven"')
[ -z "$bad" ] || fail "entries with other modes than 0755 folders and 0644 files: $bad"
dpkg-deb --contents "$deb" | grep -q "^-rwxr-xr-x root/root .* ./usr/games/glimmervoxhaven$" ||
  fail "the program is not 0755 root/root"
echo "deb: $(stat -c %s "$deb") bytes, -dbgsym $(stat -c %s "$dbgsym") bytes"
echo "deb: all checks passed"
