# What a packager does with the tree: two program-only builds (Release, and
# Debian's own flags), `cmake --install` checked file by file, and the .deb.
add_test(NAME packaging.install_and_deb
  COMMAND ${CMAKE_SOURCE_DIR}/tests/packaging/packaging_test.sh ${CMAKE_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/packaging-check)
set_tests_properties(packaging.install_and_deb PROPERTIES LABELS "packaging;no-sanitize" TIMEOUT 2400)
