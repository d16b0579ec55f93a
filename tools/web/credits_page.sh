#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Writes the web edition's credits and licences into SITE: credits.html (linked
# from the page) and licences/ with the full texts. The site bundles AdPlug and
# libbinio, compiled into glimmervoxhaven.wasm, under the LGPL-2.1: the page
# carries their notice and says which Debian source packages they were built
# from, read from the unpacked sources' own debian/changelog.
# usage: tools/web/credits_page.sh ADPLUG-SOURCE-DIR BINIO-SOURCE-DIR SITE
set -euo pipefail
source_dir=$(realpath "$(dirname "$0")/../..")
adplug_dir=$1
binio_dir=$2
site=$3
fail() { echo "credits_page: $*" >&2; exit 1; }

# project(VERSION) of CMakeLists.txt, the one place the version is kept.
version=$(sed -n 's/^project(glimmervoxhaven VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || fail "no project(VERSION) in CMakeLists.txt"

for dir in "$adplug_dir" "$binio_dir"; do
  [ -f "$dir/debian/changelog" ] && [ -f "$dir/debian/copyright" ] ||
    fail "$dir is not an unpacked Debian source package (no debian/changelog and debian/copyright)"
done
adplug=$(dpkg-parsechangelog -l "$adplug_dir/debian/changelog" -SVersion)
binio=$(dpkg-parsechangelog -l "$binio_dir/debian/changelog" -SVersion)

mkdir -p "$site/licences"
# Their copyright files, file by file, as the source packages state them.
cp "$adplug_dir/debian/copyright" "$site/licences/adplug-copyright.txt"
cp "$binio_dir/debian/copyright" "$site/licences/libbinio-copyright.txt"
# The fonts' terms (the BSD-2-Clause asks for its notice beside a binary), as
# the packages they were made from state them.
for package in ansilove fonts-pc-extra; do
  [ -f "/usr/share/doc/$package/copyright" ] || fail "no /usr/share/doc/$package/copyright (Debian's $package)"
  cp "/usr/share/doc/$package/copyright" "$site/licences/$package-copyright.txt"
done
cp "$source_dir/LICENSES/GPL-2.0-or-later.txt" "$site/licences/GPL-2.0.txt"
cp "$source_dir/LICENSES/CC-BY-SA-4.0.txt" "$site/licences/CC-BY-SA-4.0.txt"
[ -f /usr/share/common-licenses/LGPL-2.1 ] || fail "no /usr/share/common-licenses/LGPL-2.1 (Debian's base-files)"
cp /usr/share/common-licenses/LGPL-2.1 "$site/licences/LGPL-2.1.txt"
chmod 0644 "$site"/licences/*.txt

cat >"$site/credits.html.tmp" <<HTML
<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="color-scheme" content="dark">
<title>Glimmervoxhaven Issue #2: credits and licences</title>
<link rel="icon" href="data:,">
<style>
  body { margin: 0 auto; max-width: 44em; padding: 1em; background: #000; color: #ccc;
         font: 15px/1.5 system-ui, sans-serif; }
  a { color: #c84; }
  code { color: #eee; }
</style>
</head>
<body>
<h1>Glimmervoxhaven Issue #2 ${version}: credits and licences</h1>
<p><a href="index.html">Back to the magazine</a></p>

<h2>The program and the magazine</h2>
<p>The program (the magazine's code, its virtual PC and this page's code) is free software under
the <a href="licences/GPL-2.0.txt">GNU General Public License, version 2</a> or, at your option,
any later version. The magazine's content (the articles, the text screens, the painted picture,
the tune's score, the intro words) is under the
<a href="licences/CC-BY-SA-4.0.txt">Creative Commons Attribution-ShareAlike 4.0</a> licence.
Copyright the Glimmervoxhaven authors. Its source is the Glimmervoxhaven source tree
(<code>glimmervoxhaven-${version}.tar.xz</code>, made by <code>./build.sh dist</code>), which
builds this site with <code>./build.sh web</code>.</p>

<h2>The fonts</h2>
<p>The text mode's glyphs are cut from ansilove's rendering of its VGA font
(copyright 2011-2019 Stefan Vogt, 2011-2019 Brian Cassidy, 2011-2022 Frederic Cambus;
BSD-2-Clause, its notice in <a href="licences/ansilove-copyright.txt">ansilove's copyright
file</a>). The 8×8 ROM glyphs are rasterised from Px_IBM_BIOS of the Ultimate Oldschool PC
Font Pack (copyright 2015-2016 VileR;
<a href="licences/CC-BY-SA-4.0.txt">CC-BY-SA-4.0</a>, as
<a href="licences/fonts-pc-extra-copyright.txt">fonts-pc-extra's copyright file</a> states).</p>

<h2>AdPlug and libbinio</h2>
<p>This site's <code>glimmervoxhaven.wasm</code> contains parts of AdPlug (the HSC player and
the Nuked OPL3 and Woody OPL emulators) and of libbinio, compiled to WebAssembly. They are free
software under the <a href="licences/LGPL-2.1.txt">GNU Lesser General Public License,
version 2.1</a> or, at your option, any later version:</p>
<blockquote>
<p>AdPlug: copyright 1999-2010 Simon Peter and others, as its
<a href="licences/adplug-copyright.txt">copyright file</a> states file by file. libbinio:
copyright 2002-2004 Simon Peter (its <a href="licences/libbinio-copyright.txt">copyright
file</a>). These libraries are free software; you can redistribute them and/or modify them
under the terms of the GNU Lesser General Public License as published by the Free Software
Foundation; either version 2.1 of the License, or (at your option) any later version. They are
distributed in the hope that they will be useful, but WITHOUT ANY WARRANTY; without even the
implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU Lesser
General Public License for more details.</p>
</blockquote>
<p>They were built, unchanged, from Debian's source packages <code>adplug</code> version
<code>${adplug}</code> and <code>libbinio</code> version <code>${binio}</code>. Their complete
source is in Debian's archive: <code>apt-get source adplug=${adplug} libbinio=${binio}</code>
fetches it, and <code>./build.sh web</code> fetches the same and builds this site from it, so
the libraries can be changed and the site relinked.</p>
</body>
</html>
HTML
chmod 0644 "$site/credits.html.tmp"
mv "$site/credits.html.tmp" "$site/credits.html"
