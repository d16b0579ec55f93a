#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Fetches Debian's source packages of AdPlug and libbinio (the versions the
# native build links against) into OUT/sources, for the WebAssembly build.
# apt-get runs on a private deb-src list, package lists and cache under OUT/apt;
# the system's apt configuration and state are only read. A second run finds
# the sources in place and fetches nothing.
# usage: tools/web/fetch_sources.sh OUT
set -euo pipefail
out=$(mkdir -p "$1" && realpath "$1")
sources=$out/sources
stamp=$sources/fetched

# The source version behind an installed -dev package, else whatever apt offers.
wanted() {  # source-package dev-package
  local version
  version=$(dpkg-query -W -f='${source:Version}' "$2" 2>/dev/null || true)
  if [ -n "$version" ]; then echo "$1=$version"; else echo "$1"; fi
}
packages=("$(wanted adplug libadplug-dev)" "$(wanted libbinio libbinio-dev)")

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "${packages[*]}" ]; then
  exit 0
fi

apt_dir=$out/apt
rm -rf "$apt_dir" "$sources"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$sources"

# A deb-src twin of every "deb" entry the system has, in both formats.
shopt -s nullglob
for file in /etc/apt/sources.list.d/*.sources; do
  awk 'BEGIN { RS = ""; ORS = "\n\n" }
       /(^|\n)Types:[^\n]*deb([ \t\n]|$)/ {
         sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
    "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
done
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$file" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >"$apt_dir/sources.list.d/$(basename "$file").list"
done
if ! grep -qs deb-src "$apt_dir"/sources.list.d/*; then
  echo "fetch_sources: the system's apt sources name no Debian archive to fetch sources from" >&2
  exit 1
fi

options=(-q -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
# As root, apt hands downloads to its own user, who cannot write here.
[ "$(id -u)" -ne 0 ] || options+=(-o APT::Sandbox::User=root)
apt-get "${options[@]}" update >"$apt_dir/update.log" 2>&1 ||
  { cat "$apt_dir/update.log" >&2; exit 1; }
(cd "$sources" && apt-get "${options[@]}" source "${packages[@]}") >"$apt_dir/source.log" 2>&1 ||
  { cat "$apt_dir/source.log" >&2; exit 1; }
rm -rf "$apt_dir/lists" "$apt_dir/cache"  # 10 MB of indexes, of no use once the sources are here
echo "${packages[*]}" >"$stamp"
