# The web edition. Its key translation is plain C++ and is tested here with
# the other modules; the site itself is built by Debian's emscripten in a tree
# of its own (cmake/web), and a browser test opens it in Chromium.
add_library(web_keys STATIC src/frontends/web/keys.cpp)
target_compile_options(web_keys PRIVATE ${GVH_WARNINGS})
target_link_libraries(web_keys PUBLIC frontend_common codepage)
cmake_language(DEFER CALL target_link_libraries unit_tests PRIVATE web_keys)

# The site, on demand (./build.sh web, and the browser test's set-up): not part
# of the normal build, which needs no emscripten.
set(GVH_WEB_DIR ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "Where the web edition is built (its site in site/)")
add_custom_target(web_site
  COMMAND ${CMAKE_SOURCE_DIR}/tools/web/build_site.sh ${GVH_GENERATED} ${GVH_WEB_DIR}
  COMMENT "Building the web edition in ${GVH_WEB_DIR}"
  USES_TERMINAL VERBATIM)
# The generated content comes from these targets' custom commands.
add_dependencies(web_site magazine platform)

# The browser test: the site is built first (a set-up test, so that a plain
# ctest run tests the site of the sources it has), then opened in Chromium.
# One build and one browser serve both trees: the sanitizer run leaves it out.
add_test(NAME web.site COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target web_site)
add_test(NAME web.browser
  COMMAND ${CMAKE_SOURCE_DIR}/tests/web/web_test.sh $<TARGET_FILE:glimmervoxhaven> ${GVH_WEB_DIR}/site
          ${CMAKE_BINARY_DIR}/web-test)
set_tests_properties(web.site PROPERTIES FIXTURES_SETUP web_site LABELS "web;no-sanitize" TIMEOUT 900)
set_tests_properties(web.browser PROPERTIES FIXTURES_REQUIRED web_site LABELS "web;no-sanitize" TIMEOUT 600)
