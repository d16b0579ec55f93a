# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# What a packager does with the tree, checked with the tools a distribution
# checks with: a Release build with warnings as errors and an install under
# another prefix than the configured one; the Debian package (lintian,
# hardening, dbgsym) built twice for bit-identical results; the source tarball
# built out of its read-only tree. They build the program apart from this tree,
# so the sanitizer run leaves them out.
set(gvh_check ${CMAKE_BINARY_DIR}/packaging-check)
set(gvh_packaging ${CMAKE_SOURCE_DIR}/tests/packaging)
add_test(NAME packaging.release_build
  COMMAND ${gvh_packaging}/release_build.sh ${CMAKE_SOURCE_DIR} ${gvh_check}/release)
add_test(NAME packaging.prefix
  COMMAND ${gvh_packaging}/prefix_test.sh ${CMAKE_SOURCE_DIR} ${gvh_check}/release ${gvh_check}/prefix)
add_test(NAME packaging.deb COMMAND ${gvh_packaging}/deb_test.sh ${CMAKE_SOURCE_DIR} ${gvh_check}/deb-a)
add_test(NAME packaging.reproducible
  COMMAND ${gvh_packaging}/reproducible_test.sh ${CMAKE_SOURCE_DIR} ${gvh_check}/deb-a ${gvh_check}/deb-b)
add_test(NAME packaging.record_off COMMAND ${gvh_packaging}/record_off_test.sh ${CMAKE_SOURCE_DIR} ${gvh_check}/record-off)
add_test(NAME packaging.dist COMMAND ${gvh_packaging}/dist_test.sh ${CMAKE_SOURCE_DIR} ${gvh_check}/dist)
set_tests_properties(packaging.release_build PROPERTIES FIXTURES_SETUP release_tree)
set_tests_properties(packaging.prefix PROPERTIES FIXTURES_REQUIRED release_tree)
set_tests_properties(packaging.deb PROPERTIES FIXTURES_SETUP first_deb)
set_tests_properties(packaging.reproducible PROPERTIES FIXTURES_REQUIRED first_deb)
set_tests_properties(packaging.release_build packaging.prefix packaging.deb packaging.reproducible packaging.dist
  packaging.record_off
  PROPERTIES LABELS "packaging;no-sanitize" TIMEOUT 2400)
# Started first (ctest runs the costliest first, and a fresh tree has no
# timings of its own yet): on two cores these builds are the run's long pole,
# the Debian package most of all, since the second and third builds wait for it.
set_tests_properties(packaging.deb packaging.record_off PROPERTIES COST 600)
set_tests_properties(packaging.reproducible PROPERTIES COST 400)
set_tests_properties(packaging.dist packaging.release_build PROPERTIES COST 200)

# The command line and the bash completion, quick, in every tree.
add_test(NAME packaging.cli COMMAND ${gvh_packaging}/cli_test.sh $<TARGET_FILE:glimmervoxhaven>)
add_test(NAME packaging.completion
  COMMAND ${gvh_packaging}/completion_test.sh ${CMAKE_SOURCE_DIR}/packaging/bash-completion/glimmervoxhaven)
set_tests_properties(packaging.cli packaging.completion PROPERTIES LABELS packaging TIMEOUT 120)

# Every file says its licence and copyright (an SPDX header, or .reuse/dep5),
# as Debian's reuse reads them.
add_test(NAME licences.reuse_lint COMMAND reuse --root ${CMAKE_SOURCE_DIR} lint)
set_tests_properties(licences.reuse_lint PROPERTIES LABELS "packaging;no-sanitize" TIMEOUT 300)

# Missing build inputs stop the configure with their names and packages.
add_test(NAME packaging.configure_checks
  COMMAND ${gvh_packaging}/configure_checks_test.sh ${CMAKE_SOURCE_DIR} ${gvh_check}/configure)
set_tests_properties(packaging.configure_checks PROPERTIES LABELS packaging TIMEOUT 300)
