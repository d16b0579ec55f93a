#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# Sets up, builds and then runs the magazine (`./build.sh run [options]`), every
# test (`./build.sh test`), a Debian package (`./build.sh deb`), the source
# tarball (`./build.sh dist`), the web edition, served on 127.0.0.1
# (`./build.sh web [PORT]`), or every fuzz target for SECONDS each
# (`./build.sh fuzz [SECONDS]`, default 60). Missing Debian
# packages are installed when running as root; otherwise the exact apt-get line
# is printed and nothing runs.
set -euo pipefail
cd "$(dirname "$0")"

# What building and running the magazine needs.
run_packages=(cmake g++ make pkg-config libpng-dev libsdl2-dev libx11-dev libadplug-dev
  ansilove fonts-pc-extra libfreetype-dev libncurses-dev zlib1g-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev)
# What the tests, the benchmarks and the package build need besides.
test_packages=(libgtest-dev libbenchmark-dev adplay xvfb xauth xdotool tmux openbox
  dpkg-dev file desktop-file-utils appstream man-db lintian bash-completion reuse git xz-utils x11-utils
  xterm kitty libgl1-mesa-dri libglx-mesa0 fonts-dejavu-core ffmpeg chafa)
# What the fuzz targets need (./build.sh fuzz): clang and its libFuzzer.
fuzz_packages=(clang-14 libclang-rt-14-dev)
# What the web edition needs (its build, and the test that opens it in chromium
# with puppeteer-core from npm); a node that brings its own npm is kept.
web_packages=(emscripten node-acorn chromium dpkg-dev xz-utils)
command -v node >/dev/null || web_packages+=(nodejs)
command -v npm >/dev/null || web_packages+=(npm)

install_missing() {  # package...
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}

jobs=$(nproc 2>/dev/null || echo 2)
# Tests at twice that many at once: most of them wait on the magazine's own
# time (the intro, the music, a terminal's answers) with the cores idle, and
# every wait in them is "until it holds, at most N s" with room for a busy machine.
test_jobs=$((jobs * 2))
configure_and_build() {  # build-dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}
# project(VERSION) of CMakeLists.txt, the one place the version is kept.
version=$(sed -n 's/^project(glimmervoxhaven VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

case "${1:-run}" in
  run)
    shift || true
    install_missing "${run_packages[@]}"
    # Warnings are not errors here: a newer compiler than ours must not stop a reader.
    configure_and_build build -DBUILD_TESTING=OFF -DGVH_WERROR=OFF
    exec ./build/glimmervoxhaven "$@"
    ;;
  test)
    install_missing "${run_packages[@]}" "${test_packages[@]}" "${web_packages[@]}"
    configure_and_build build-sanitize -DGVH_WERROR=ON -DGVH_SANITIZE=ON -DBUILD_TESTING=ON
    configure_and_build build -DGVH_WERROR=ON -DBUILD_TESTING=ON
    # ThreadSanitizer: the program and the tests' probes only, for the window and
    # terminal tests, where SDL's dummy sound device runs an audio thread beside
    # the main one (no sound card needed).
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGVH_WERROR=ON -DGVH_SANITIZE=thread \
      -DBUILD_TESTING=ON >/dev/null
    cmake --build build-tsan -j "$jobs" --target host_tests
    (cd build-sanitize && ctest --output-on-failure -j "$test_jobs" -LE no-sanitize)
    (cd build-tsan && SDL_AUDIODRIVER=dummy ctest --output-on-failure -j "$test_jobs" -L "window|terminal")
    cd build && ctest --output-on-failure -j "$test_jobs"
    ;;
  deb)
    install_missing "${run_packages[@]}" dpkg-dev file binutils
    tools/make_deb.sh build-deb
    ;;
  fuzz)
    # Every fuzz target in fuzz/ for SECONDS each (default 60); not part of `test`.
    seconds=${2:-60}
    install_missing "${run_packages[@]}" "${fuzz_packages[@]}"
    cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
      -DCMAKE_CXX_COMPILER=clang++-14 -DGVH_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
    cmake --build build-fuzz -j "$jobs" --target fuzz_targets
    exec tools/run_fuzz.sh build-fuzz "$seconds"
    ;;
  dist)
    # The committed tree as a tarball (git archive: no build folders, nothing
    # uncommitted), with its SHA-256 beside it.
    install_missing git xz-utils
    out=build-dist
    name=glimmervoxhaven-$version
    if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
      echo "note: uncommitted changes are not in the tarball (it is made from HEAD)" >&2
    fi
    mkdir -p "$out"
    git archive --format=tar --prefix="$name/" HEAD | xz -T1 -9 >"$out/$name.tar.xz.tmp"
    mv "$out/$name.tar.xz.tmp" "$out/$name.tar.xz"
    (cd "$out" && sha256sum "$name.tar.xz" >"$name.tar.xz.sha256")
    echo "$out/$name.tar.xz"
    cat "$out/$name.tar.xz.sha256"
    ;;
  web)
    install_missing "${run_packages[@]}" "${web_packages[@]}"
    configure_and_build build -DBUILD_TESTING=OFF -DGVH_WERROR=OFF
    cmake --build build --target web_site
    echo "The site is build/web/site/; any static web host can serve that folder."
    exec tools/web/serve.sh "${2:-8086}" build/web/site
    ;;
  *)
    echo "usage: ./build.sh [run [options] | test | deb | dist | web [PORT] | fuzz [SECONDS]]" >&2
    exit 2
    ;;
esac
