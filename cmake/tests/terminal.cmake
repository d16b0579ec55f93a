# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The terminal front-end in a real terminal: tmux runs the program, sends keys
# and reads the screen back.
foreach(scenario menus sigterm signals stop suspend crash resize depth-24 depth-256 depth-16 no-color ascii
                 mosaic-auto mosaic-sextants host_keys title)
  add_test(NAME terminal.tmux.${scenario}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/terminal_in_tmux.sh $<TARGET_FILE:glimmervoxhaven> ${scenario})
  set_tests_properties(terminal.tmux.${scenario} PROPERTIES LABELS terminal TIMEOUT 900)
endforeach()

# Terminals that show pictures: xterm as a VT340 (sixel) and kitty, each under
# an Xvfb of its own, their screenshots compared with the headless snapshots
# by picture_match.
add_executable(picture_match tests/terminal/picture_match.cpp)
target_compile_options(picture_match PRIVATE ${GVH_WARNINGS})
target_link_libraries(picture_match PRIVATE PkgConfig::PNG)
foreach(terminal xterm kitty)
  add_test(NAME terminal.pictures.${terminal}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/terminal/picture_terminal_test.sh ${terminal}
            $<TARGET_FILE:glimmervoxhaven> $<TARGET_FILE:window_probe> $<TARGET_FILE:picture_match>)
  set_tests_properties(terminal.pictures.${terminal} PROPERTIES LABELS terminal TIMEOUT 900)
endforeach()

# The terminal front-end on a pseudo-terminal driven by the test: sizes no
# terminal has, a terminal that stops reading, answers that trickle in.
add_executable(hostile_terminal_tests tests/terminal/hostile_terminal_test.cpp)
target_compile_options(hostile_terminal_tests PRIVATE ${GVH_WARNINGS})
target_link_libraries(hostile_terminal_tests PRIVATE GTest::gtest GTest::gtest_main util)
target_compile_definitions(hostile_terminal_tests PRIVATE GVH_BINARY="$<TARGET_FILE:glimmervoxhaven>")
add_dependencies(hostile_terminal_tests glimmervoxhaven)
gtest_discover_tests(hostile_terminal_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS terminal TIMEOUT 300)

# The VGA's own colours in a plain xterm, by 24-bit colours or by its palette
# set and given back, under an Xvfb of its own.
add_executable(png_colours tests/terminal/png_colours.cpp)
target_compile_options(png_colours PRIVATE ${GVH_WARNINGS})
target_link_libraries(png_colours PRIVATE PkgConfig::PNG)
foreach(variant plain palette)
  add_test(NAME terminal.xterm_colours.${variant}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/terminal/xterm_colours_test.sh ${variant}
            $<TARGET_FILE:glimmervoxhaven> $<TARGET_FILE:window_probe> $<TARGET_FILE:png_colours>)
  set_tests_properties(terminal.xterm_colours.${variant} PROPERTIES LABELS terminal TIMEOUT 240)
endforeach()
add_dependencies(host_tests picture_match hostile_terminal_tests png_colours)
