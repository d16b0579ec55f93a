# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The window front-end's test: the real window under Xvfb, typed on with xdotool,
# looked at by window_probe against the headless front-end's snapshots.
add_executable(window_probe tests/window/window_probe.cpp)
target_compile_options(window_probe PRIVATE ${GVH_WARNINGS})
target_link_libraries(window_probe PRIVATE PkgConfig::X11 PkgConfig::PNG)

add_test(NAME window.real_window
  COMMAND ${CMAKE_SOURCE_DIR}/tests/window/window_test.sh
          $<TARGET_FILE:glimmervoxhaven> $<TARGET_FILE:window_probe>)
set_tests_properties(window.real_window PROPERTIES LABELS "window" TIMEOUT 1200)

# The X server killed under the running window: the way out still holds.
add_test(NAME window.display_loss
  COMMAND ${CMAKE_SOURCE_DIR}/tests/window/display_loss_test.sh
          $<TARGET_FILE:glimmervoxhaven> $<TARGET_FILE:window_probe>)
set_tests_properties(window.display_loss PROPERTIES LABELS "window" TIMEOUT 1200)
add_dependencies(host_tests window_probe)
