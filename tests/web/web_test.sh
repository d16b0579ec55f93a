#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The web edition in a real browser: makes the headless front-end's snapshots
# of the steps the browser will take, installs puppeteer-core (pinned in
# package-lock.json, under NODE_DIR; no browser of its own is downloaded), then
# runs web_test.js against SITE_DIR with Debian's chromium.
# usage: web_test.sh GLIMMERVOXHAVEN SITE_DIR NODE_DIR
set -euo pipefail
bin=$(realpath "$1")
site=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
node_dir=$(mkdir -p "$3" && realpath "$3")
work=$(mktemp -d)
trap '[ -n "${WEB_TEST_KEEP:-}" ] || rm -rf "$work"' EXIT
for f in index.html glimmervoxhaven.js glimmervoxhaven.wasm; do
  [ -s "$site/$f" ] || { echo "FAIL: the site lacks $f (build it with ./build.sh web)" >&2; exit 1; }
done

"$here/install_puppeteer.sh" "$node_dir"

# What each screen must look like, from the headless front-end. The intro's
# picture stands from about 8.0 s to 11.0 s.
mkdir -p "$work/refs"
script=(
  "run 9500" "snap intro"
  idle "snap first"
  "key ENTER" idle "snap main"
  "key ENTER" idle "snap article"
  "key PGDN" idle "snap article-pgdn"
  "key ESC" idle "key ALT255" idle "snap hidden"
  "key ESC" idle "key DOWN" idle "snap second"
  "key ENTER" idle "snap story"
  "key ESC" idle "key UP" idle
  "key ESC")
(cd "$work" && "$bin" --headless=<(printf '%s\n' "${script[@]}") --snapshots=refs) ||
  { echo "FAIL: the headless references could not be made" >&2; exit 1; }
# The English edition's first article, for the language control.
(cd "$work" && "$bin" --lang=en --snapshots=refs \
   --headless=<(printf '%s\n' "key SPACE" idle "key ENTER" idle "snap en-article" "key ESC" idle "key ESC")) ||
  { echo "FAIL: the English headless reference could not be made" >&2; exit 1; }
for name in intro first main article article-pgdn hidden second story final en-article; do
  [ -s "$work/refs/$name.png" ] || { echo "FAIL: the headless references lack '$name'" >&2; exit 1; }
done

# Chromium's profile and its other temporary files go into this run's folder,
# removed with it: nothing is shared with another test or run.
mkdir -p "$work/tmp"
TMPDIR="$work/tmp" NODE_PATH="$node_dir/node_modules" node "$here/web_test.js" "$site" "$work/refs" "$work"
