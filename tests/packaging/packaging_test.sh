#!/usr/bin/env bash
# What a packager does with the tree, checked with the tools a distribution
# checks with: a Release build and a build with Debian's own flags, both without
# warnings as errors and without the tests; `cmake --install --prefix /usr` into a
# staging root, whose program, desktop entry, AppStream metainfo, man page and
# icons are checked; and the Debian package, unpacked and run.
#
#   tests/packaging/packaging_test.sh SOURCE-DIR WORK-DIR
set -u
source_dir=$1
work=$2
jobs=$(nproc 2>/dev/null || echo 2)
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"

echo "== Release build"
cmake -S "$source_dir" -B "$work/release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  >"$work/release.log" 2>&1 && cmake --build "$work/release" -j "$jobs" >>"$work/release.log" 2>&1 ||
  { tail -30 "$work/release.log"; fail "the Release build"; }

echo "== Debian flags build and package"
deb=$("$source_dir/tools/make_deb.sh" "$work/deb" 2>"$work/deb.log") || { tail -30 "$work/deb.log"; fail "tools/make_deb.sh"; }
grep -q -- "$(dpkg-buildflags --get CXXFLAGS | awk '{print $1}')" "$work/deb/CMakeCache.txt" ||
  fail "the package build does not use dpkg-buildflags"

echo "== install into a staging root"
stage="$work/stage"
DESTDIR="$stage" cmake --install "$work/deb" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install"; }
id=org.glimmervoxhaven.Issue2

# The program, installed and run from anywhere: --version and a short headless script.
run_installed() {  # root
  local bin="$1/usr/games/glimmervoxhaven" out
  [ -x "$bin" ] || fail "no program at ${bin#"$1"}"
  out=$("$bin" --version) || fail "--version failed"
  echo "$out" | grep -q "2\.0\.0" || fail "--version says '$out'"
  mkdir -p "$work/snaps"
  printf 'idle\nkey SPACE\nidle\nsnap menu\n' | (cd "$work" && "$bin" --headless=- --snapshots="$work/snaps" 2>/dev/null)
  [ $? -eq 3 ] || fail "the headless run did not wait in the main menu (status 3)"
  grep -q "Greetings" "$work/snaps/menu.txt" || fail "the headless snapshot shows no main menu"
  rm -rf "$work/snaps"
}
run_installed "$stage"

desktop-file-validate "$stage/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
grep -q '^Terminal=false$' "$stage/usr/share/applications/$id.desktop" || fail "the desktop entry wants a terminal"
appstreamcli validate --no-net "$stage/usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log"; fail "appstreamcli validate"; }
warnings=$(man --warnings -l "$stage/usr/share/man/man6/glimmervoxhaven.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
for size in 16 32 48 64 128 256; do
  icon="$stage/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  file "$icon" | grep -q "PNG image data, $size x $size," || fail "icon $size: $(file "$icon")"
done
for doc in README.md fidelity.md copyright changelog.gz; do
  [ -s "$stage/usr/share/doc/glimmervoxhaven/$doc" ] || fail "no $doc in share/doc"
done

echo "== the Debian package"
info=$(dpkg-deb --info "$deb") || fail "dpkg-deb --info"
for field in "Package: glimmervoxhaven" "Section: games" "Depends: .*libsdl2" "Depends: .*libadplug"; do
  echo "$info" | grep -q "$field" || fail "the package's control lacks '$field'"
done
contents=$(dpkg-deb --contents "$deb") || fail "dpkg-deb --contents"
for path in ./usr/games/glimmervoxhaven ./usr/share/man/man6/glimmervoxhaven.6.gz \
  "./usr/share/applications/$id.desktop" "./usr/share/metainfo/$id.metainfo.xml" \
  ./usr/share/doc/glimmervoxhaven/copyright; do
  echo "$contents" | grep -q " $path\$" || fail "the package lacks $path"
done
unpacked="$work/unpacked"
dpkg -x "$deb" "$unpacked" || fail "dpkg -x"
run_installed "$unpacked"
echo "packaging: all checks passed"
