#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Builds the web edition's site into WEB_DIR/site with Debian's emscripten:
# fetches AdPlug's and libbinio's sources once (tools/web/fetch_sources.sh),
# configures cmake/web with emcmake the first time, then builds.
# Then it makes the site installable and offline: the icons, the web app
# manifest and the service worker (its cache named after the site's files).
# usage: tools/web/build_site.sh GENERATED WEB_DIR [WERROR [ICONS]]
#   GENERATED  the native tree's generated sources (fonts, screens, content)
#   WERROR     ON: warnings in our own code are errors, as in the native tree
#   ICONS      the folder of the icons the native build cuts for the site (32, 192, 512)
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source_dir=$(realpath "$here/../..")
generated=$(realpath "$1")
web_dir=$(mkdir -p "$2" && realpath "$2")
command -v emcmake >/dev/null || { echo "build_site: emcmake is missing (Debian's emscripten package)" >&2; exit 1; }
# emcc runs acorn from Debian's node-acorn, which a node from elsewhere does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# AdPlug's and libbinio's sources: unpacked ones when both are given (nothing
# is fetched), else Debian's source packages, fetched once.
adplug=${GVH_ADPLUG_SOURCE_DIR:-}
binio=${GVH_BINIO_SOURCE_DIR:-}
if [ -n "$adplug" ] || [ -n "$binio" ]; then
  [ -d "$adplug" ] && [ -d "$binio" ] ||
    { echo "build_site: GVH_ADPLUG_SOURCE_DIR and GVH_BINIO_SOURCE_DIR must both name source folders" >&2; exit 1; }
  adplug=$(realpath "$adplug") binio=$(realpath "$binio")
else
  "$here/fetch_sources.sh" "$web_dir/third_party"
  adplug=$(ls -d "$web_dir"/third_party/sources/adplug-*/ | head -n 1)
  binio=$(ls -d "$web_dir"/third_party/sources/libbinio-*/ | head -n 1)
  adplug=${adplug%/} binio=${binio%/}
fi
if [ ! -f "$web_dir/CMakeCache.txt" ]; then
  emcmake cmake -S "$source_dir/cmake/web" -B "$web_dir" -DCMAKE_BUILD_TYPE=Release \
    -DGVH_SOURCE_DIR="$source_dir" -DGVH_GENERATED="$generated" \
    -DGVH_ADPLUG_SOURCE_DIR="$adplug" -DGVH_BINIO_SOURCE_DIR="$binio" >/dev/null
fi
cmake -S "$source_dir/cmake/web" -B "$web_dir" -DGVH_WERROR="${3:-OFF}" \
  -DGVH_ADPLUG_SOURCE_DIR="$adplug" -DGVH_BINIO_SOURCE_DIR="$binio" >/dev/null
cmake --build "$web_dir" -j "$(nproc 2>/dev/null || echo 2)"
"$here/credits_page.sh" "$adplug" "$binio" "$web_dir/site"

# --- Installable and offline ---------------------------------------------------------
site="$web_dir/site"
web_src="$source_dir/src/frontends/web"
if [ -n "${4:-}" ]; then
  for size in 32 192 512; do cp "$4/$size.png" "$site/icon-$size.png"; done
fi
cp "$web_src/manifest.webmanifest" "$site/manifest.webmanifest"
# The cache's name changes with any of the files it keeps.
version=$(cat "$site/index.html" "$site/glimmervoxhaven.js" "$site/glimmervoxhaven.wasm" \
  "$site/manifest.webmanifest" | sha256sum | cut -c1-16)
sed "s/@SITE_VERSION@/$version/" "$web_src/service_worker.js" >"$site/sw.js.new"
mv "$site/sw.js.new" "$site/sw.js"
