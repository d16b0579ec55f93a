#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Figures for the web edition (see bench/web_bench.js): page weight, the time to
# the first intro frame, and the CPU of an idle main menu with music and muted,
# in Debian's chromium. Build the site first (./build.sh web).
# usage: bench/web_bench.sh [BUILD_DIR [SITE_DIR]]   (defaults: build, build/web/site)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
site=$(realpath "${2:-build/web/site}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tests/web/install_puppeteer.sh "$build/web-test"
# The main menu as it must look, past the title screen.
(cd "$work" && "$build/glimmervoxhaven" --headless=<(printf '%s\n' idle "key ENTER" idle "snap main" "key ESC") \
  --snapshots=. 2>/dev/null) || true
[ -s "$work/main.png" ] || { echo "the headless front-end made no snapshot" >&2; exit 1; }
NODE_PATH="$build/web-test/node_modules" node bench/web_bench.js "$site" "$work/main.png"
