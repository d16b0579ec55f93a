#!/usr/bin/env bash
# Sets up, builds and then runs the magazine (`./build.sh run [options]`) or
# every test (`./build.sh test`). Missing Debian packages are installed when
# running as root; otherwise the exact apt-get line is printed and nothing runs.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make pkg-config libgtest-dev libbenchmark-dev libpng-dev zlib1g-dev
  libsdl2-dev libadplug-dev adplay console-setup-linux xvfb xauth xdotool tmux libx11-dev openbox)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
fi

jobs=$(nproc 2>/dev/null || echo 2)
configure_and_build() {  # build-dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "${1:-run}" in
  run)
    shift || true
    configure_and_build build
    exec ./build/glimmervoxhaven "$@"
    ;;
  test)
    configure_and_build build-sanitize -DGVH_SANITIZE=ON
    configure_and_build build
    # ThreadSanitizer: the program and the window probe only, for the window and
    # terminal tests, where SDL's dummy sound device runs an audio thread beside
    # the main one (no sound card needed).
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGVH_SANITIZE=thread >/dev/null
    cmake --build build-tsan -j "$jobs" --target glimmervoxhaven window_probe
    (cd build-sanitize && ctest --output-on-failure -j "$jobs" -LE no-sanitize)
    (cd build-tsan && SDL_AUDIODRIVER=dummy ctest --output-on-failure -j "$jobs" -L "window|terminal")
    cd build && ctest --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: ./build.sh [run [options] | test]" >&2
    exit 2
    ;;
esac
