# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# --record read back by FFmpeg's own tools (ffprobe, ffmpeg).
find_program(GVH_FFMPEG ffmpeg REQUIRED)
find_program(GVH_FFPROBE ffprobe REQUIRED)
add_executable(record_tests tests/record/record_test.cpp)
target_compile_options(record_tests PRIVATE ${GVH_WARNINGS})
target_include_directories(record_tests PRIVATE tests)
target_link_libraries(record_tests PRIVATE render GTest::gtest GTest::gtest_main)
target_compile_definitions(record_tests PRIVATE
  GVH_BINARY="$<TARGET_FILE:glimmervoxhaven>" GVH_FFMPEG="${GVH_FFMPEG}" GVH_FFPROBE="${GVH_FFPROBE}")
add_dependencies(record_tests glimmervoxhaven)
gtest_discover_tests(record_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS record TIMEOUT 900)

# The libraries as if built without an encoder, for the "codec missing" error.
add_library(hide_encoder MODULE tests/record/hide_encoder.c)
target_link_libraries(hide_encoder PRIVATE ${CMAKE_DL_LIBS})
target_compile_definitions(record_tests PRIVATE GVH_HIDE_ENCODER_LIB="$<TARGET_FILE:hide_encoder>")
add_dependencies(record_tests hide_encoder)

# The screenshot key in the real window and in a real terminal.
foreach(kind window terminal)
  add_test(NAME screenshot.${kind}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/record/screenshot_keys.sh $<TARGET_FILE:glimmervoxhaven> ${kind}
            $<TARGET_FILE:window_probe>)
  set_tests_properties(screenshot.${kind} PROPERTIES LABELS "screenshot;${kind}" TIMEOUT 900)
endforeach()
