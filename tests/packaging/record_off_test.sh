#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# A build without recording (-DGVH_RECORD=OFF) and without the benchmarks
# (-DGVH_BENCH=OFF): it builds, its command-line and whole-program tests pass,
# the program links none of FFmpeg (ldd), no recorder module is made, --help
# says recording is not in this build and --record is refused with status 2.
#   tests/packaging/record_off_test.sh SOURCE-DIR WORK-DIR
here=$(dirname "$(realpath "$0")")
source "$here/common.sh"
source_dir=$1
build=$2
rm -rf "$build" && mkdir -p "$build" || fail "cannot make $build"
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGVH_WERROR=ON -DBUILD_TESTING=ON \
  -DGVH_RECORD=OFF -DGVH_BENCH=OFF >"$build.log" 2>&1 &&
  cmake --build "$build" -j "$test_jobs" >>"$build.log" 2>&1 || { tail -40 "$build.log"; fail "the build with GVH_RECORD=OFF"; }
bin=$build/glimmervoxhaven
! ldd "$bin" | grep -q "libav" || fail "built without recording, the program still links $(ldd "$bin" | grep libav)"
[ ! -e "$build/glimmervoxhaven-record.so" ] || fail "a recorder module was built"
[ ! -e "$build/benchmarks" ] || fail "GVH_BENCH=OFF built the benchmarks"
"$bin" --help | grep -q "built without recording" || fail "--help does not say recording is not in this build"
err=$(echo "key ESC" | "$bin" --headless=- --record=show.mkv 2>&1 >/dev/null)
status=$?
[ $status -eq 2 ] || fail "--record: status $status, not 2"
[[ $err == *"built without recording"* ]] || fail "--record says '$err'"
(cd "$build" && ctest -j "$test_jobs" -R '^(Options|Script|HeadlessRun|ReplaceFile|ExportContent)\.|^scenario\.|^packaging\.cli' \
  --output-on-failure >"$build/ctest.log" 2>&1) || { tail -40 "$build/ctest.log"; fail "the tests of the build without recording"; }
grep -Eq "100% tests passed, 0 tests failed out of [1-9]" "$build/ctest.log" || fail "no tests ran: $(tail -3 "$build/ctest.log")"
echo "record off: $(ldd "$bin" | wc -l) libraries (ldd); all checks passed"
