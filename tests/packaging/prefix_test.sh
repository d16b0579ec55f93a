#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Installed under another prefix than the configure-time one (/usr/local), the
# program works: what the desktop entry's Exec names, looked up on PATH, is the
# program installed there; nothing installed names the configure-time prefix;
# and the window it opens has the class the entry's StartupWMClass names, as
# xprop reads it under Xvfb.
#   tests/packaging/prefix_test.sh SOURCE-DIR RELEASE-BUILD-DIR WORK-DIR
here=$(dirname "$(realpath "$0")")
source "$here/common.sh"
source "$here/../window/display.sh"
source_dir=$1
build=$2
work=$3
rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
trap stop_processes EXIT
version=$(project_version "$source_dir")
configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
prefix=$work/elsewhere
[ "$configured" != "$prefix" ] || fail "the build was configured for $prefix already"

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install --prefix"; }
check_installed_tree "" "$prefix" "$prefix/games/glimmervoxhaven" "$version" "$work"

desktop=$prefix/share/applications/$app_id.desktop
for file in "$desktop" "$prefix/share/metainfo/$app_id.metainfo.xml" \
  "$prefix/share/bash-completion/completions/glimmervoxhaven"; do
  ! grep -q "$configured" "$file" || fail "$file names the configure-time prefix $configured"
done
! zcat "$prefix/share/man/man6/glimmervoxhaven.6.gz" | grep -q "$configured" ||
  fail "the man page names the configure-time prefix $configured"

# What Exec names, as a desktop finds it: on PATH, here the new prefix's games/.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
program=$(PATH="$prefix/games:/usr/bin:/bin" command -v "${exec_line%% *}") ||
  fail "Exec=$exec_line is not found on PATH with $prefix/games on it"
[ "$program" = "$prefix/games/glimmervoxhaven" ] || fail "Exec=$exec_line finds $program"
[ "$("$program" --version)" = "glimmervoxhaven $version" ] || fail "what Exec names does not run"

# The window's class against StartupWMClass.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
start_x_server "$work"
SDL_AUDIODRIVER=dummy "$program" --window --mute >"$work/window.log" 2>&1 &
app=$!
window=""
window_shown() {
  window=$(xdotool search --class "$wm_class" 2>/dev/null | head -n 1) && [ -n "$window" ] && return 0
  kill -0 "$app" 2>/dev/null || fail "the program ended before its window showed: $(cat "$work/window.log")"
  return 1
}
until_holds "$wait_long_s" window_shown || fail "no window of class $wm_class within $wait_long_s s"
class=$(xprop -id "$window" WM_CLASS) || fail "xprop cannot read the window's WM_CLASS"
[ "$class" = "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" ] ||
  fail "the window's class is $class, StartupWMClass is $wm_class"
echo "prefix: all checks passed"
