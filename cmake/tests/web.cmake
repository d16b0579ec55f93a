# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The web edition's tests. Its key translation is plain C++, tested here with
# the other modules.
add_library(web_keys STATIC src/frontends/web/keys.cpp)
target_compile_options(web_keys PRIVATE ${GVH_WARNINGS})
target_link_libraries(web_keys PUBLIC frontend_common text)
target_link_libraries(unit_tests PRIVATE web_keys)
# So are its screen as text (the mirror, the reading view) and the softened flash.
add_library(web_screen_text STATIC src/frontends/web/screen_text.cpp src/frontends/web/flash.cpp)
target_compile_options(web_screen_text PRIVATE ${GVH_WARNINGS})
target_link_libraries(web_screen_text PUBLIC magazine text)
target_link_libraries(unit_tests PRIVATE web_screen_text)

# The browser test: the site is built first (a set-up test, so that a plain
# ctest run tests the site of the sources it has), then opened in Chromium.
# One build and one browser serve both trees: the sanitizer run leaves it out.
add_test(NAME web.site COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target web_site)
add_test(NAME web.browser
  COMMAND ${CMAKE_SOURCE_DIR}/tests/web/web_test.sh $<TARGET_FILE:glimmervoxhaven> ${GVH_WEB_DIR}/site
          ${CMAKE_BINARY_DIR}/web-test)
set_tests_properties(web.site PROPERTIES FIXTURES_SETUP web_site LABELS "web;no-sanitize" TIMEOUT 1800)
set_tests_properties(web.browser PROPERTIES FIXTURES_REQUIRED web_site LABELS "web;no-sanitize" TIMEOUT 1500)
add_test(NAME web.credits
  COMMAND ${CMAKE_SOURCE_DIR}/tests/web/credits_test.sh ${GVH_WEB_DIR})
set_tests_properties(web.credits PROPERTIES FIXTURES_REQUIRED web_site LABELS "web;no-sanitize" TIMEOUT 300)
# Offline: the site built from the sources the first build fetched, given as
# GVH_ADPLUG_SOURCE_DIR and GVH_BINIO_SOURCE_DIR, with no network at all.
add_test(NAME web.offline
  COMMAND ${CMAKE_SOURCE_DIR}/tests/web/offline_test.sh ${GVH_GENERATED} ${GVH_WEB_DIR} ${CMAKE_BINARY_DIR}/web-offline)
set_tests_properties(web.offline PROPERTIES FIXTURES_REQUIRED web_site LABELS "web;no-sanitize" TIMEOUT 1800)

# `./build.sh web`'s server: a taken port, a bad one, a free one.
add_test(NAME web.serve COMMAND ${CMAKE_SOURCE_DIR}/tests/web/serve_test.sh)
set_tests_properties(web.serve PROPERTIES LABELS "web;no-sanitize" TIMEOUT 300)
