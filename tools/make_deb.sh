#!/usr/bin/env bash
# Builds the Debian package in BUILD-DIR: the program alone (no tests), with the
# compiler and linker flags Debian builds its packages with (dpkg-buildflags:
# hardening, optimisation), installed by CPack under /usr. Prints the .deb's path.
#
#   tools/make_deb.sh BUILD-DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: tools/make_deb.sh BUILD-DIR" >&2; exit 2; }
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$1
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr \
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build_dir" -j "$jobs" >/dev/null
rm -f "$build_dir"/*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
ls "$build_dir"/*.deb
