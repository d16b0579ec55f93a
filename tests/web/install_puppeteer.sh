#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Installs puppeteer-core as package-lock.json pins it into DIR/node_modules,
# once: a second call with the same lock file does nothing. No browser is
# downloaded: the test drives Debian's chromium.
# usage: install_puppeteer.sh DIR
set -euo pipefail
here=$(dirname "$(realpath "$0")")
dir=$(mkdir -p "$1" && realpath "$1")
if cmp -s "$here/package-lock.json" "$dir/package-lock.json" && [ -d "$dir/node_modules/puppeteer-core" ]; then
  exit 0
fi
command -v npm >/dev/null || { echo "install_puppeteer: npm is missing (./build.sh test installs it)" >&2; exit 1; }
cp "$here/package.json" "$here/package-lock.json" "$dir/"
(cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
