# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Sourced by the packaging tests: fail, the project's version (project(VERSION),
# the one place it is kept) and the jobs a build inside a test may use.
set -u
fail() { echo "FAIL: $*"; exit 1; }
project_version() {  # source-dir
  sed -n 's/^project(glimmervoxhaven VERSION \([0-9.]*\).*/\1/p' "$1/CMakeLists.txt"
}
# Several of these tests build at once beside the rest of ctest: a few jobs each.
test_jobs=3
app_id=org.glimmervoxhaven.Issue2

# What an installed tree must hold and say, under ROOT with program PROGRAM:
# the program runs (--version, a headless run to the main menu), every place
# that names the version names project(VERSION), and the desktop entry, the
# metainfo, the man page and the icons pass the tools that read them.
#   check_installed_tree ROOT PREFIX PROGRAM VERSION WORK [CHANGELOG]
check_installed_tree() {
  local root=$1 prefix=$2 bin=$3 version=$4 work=$5 changelog=${6:-changelog.gz}
  local share=$root$prefix/share out size icon
  [ -x "$bin" ] || fail "no program at $bin"
  out=$("$bin" --version) || fail "--version failed"
  [ "$out" = "glimmervoxhaven $version" ] || fail "--version says '$out', not 'glimmervoxhaven $version'"
  mkdir -p "$work/snaps"
  printf 'idle\nkey SPACE\nidle\nsnap menu\n' | (cd "$work" && "$bin" --headless=- --snapshots="$work/snaps" 2>/dev/null)
  [ $? -eq 3 ] || fail "the headless run did not wait in the main menu (status 3)"
  grep -q "Greetings" "$work/snaps/menu.txt" || fail "the headless snapshot shows no main menu"
  rm -rf "$work/snaps"

  # The recorder is a module beside the program, which loads none of FFmpeg
  # until a recording is asked for; from this tree it records.
  ! ldd "$bin" | grep -q "libav" || fail "the program links FFmpeg's libraries: $(ldd "$bin" | grep libav)"
  local module=$root$prefix/lib/glimmervoxhaven/glimmervoxhaven-record.so
  [ -f "$module" ] || fail "no recorder module at ${module#"$root"}"
  ldd "$module" | grep -q "libavcodec" || fail "the recorder module does not link libavcodec"
  echo "run 200" | (cd "$work" && "$bin" --headless=- --record="$work/check.mkv" --record-size=64x48 \
    --snapshots="$work" >/dev/null 2>"$work/record.log")
  [ $? -eq 3 ] || fail "the installed program does not record: $(cat "$work/record.log")"
  ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$work/check.mkv" | grep -q ffv1 ||
    fail "ffprobe finds no FFV1 video in the installed program's recording"
  rm -f "$work/check.mkv" "$work"/final.*

  local desktop=$share/applications/$app_id.desktop
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
  grep -q '^Terminal=false$' "$desktop" || fail "the desktop entry wants a terminal"
  grep -qx "StartupWMClass=$app_id" "$desktop" || fail "the desktop entry's StartupWMClass is not $app_id"
  local metainfo=$share/metainfo/$app_id.metainfo.xml
  appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "appstreamcli validate"; }
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
  grep -q "<project_license>GPL-2.0-or-later AND CC-BY-SA-4.0</project_license>" "$metainfo" ||
    fail "the metainfo's project_license is not the program's"
  local man=$share/man/man6/glimmervoxhaven.6.gz warnings
  warnings=$(man --warnings -l "$man" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man page warnings: $warnings"
  zcat "$man" | grep -q "^\.TH GLIMMERVOXHAVEN 6 \"[0-9-]*\" \"glimmervoxhaven $version\"" ||
    fail "the man page's .TH does not name $version: $(zcat "$man" | grep '^\.TH')"
  zcat "$share/doc/glimmervoxhaven/$changelog" | head -n 1 | grep -q "^glimmervoxhaven ($version[-)]" ||
    fail "the changelog's top entry is not $version: $(zcat "$share/doc/glimmervoxhaven/$changelog" | head -n 1)"
  for size in 16 22 24 32 48 64 96 128 256; do
    icon=$share/icons/hicolor/${size}x${size}/apps/$app_id.png
    file "$icon" | grep -q "PNG image data, $size x $size," || fail "icon $size: $(file "$icon")"
  done
  for doc in README.md fidelity.md copyright "$changelog"; do
    [ -s "$share/doc/glimmervoxhaven/$doc" ] || fail "no $doc in share/doc/glimmervoxhaven"
  done
  [ -s "$share/bash-completion/completions/glimmervoxhaven" ] || fail "no bash completion installed"
}
