# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The tests and the benchmarks (only with BUILD_TESTING).
file(GLOB unit_test_sources CONFIGURE_DEPENDS tests/*_test.cpp)
add_executable(unit_tests ${unit_test_sources})
target_compile_options(unit_tests PRIVATE ${GVH_WARNINGS})
target_link_libraries(unit_tests PRIVATE program GTest::gtest GTest::gtest_main Freetype::Freetype)
include(GoogleTest)
# Whole-program tests run the real program; it is built before them.
target_compile_definitions(unit_tests PRIVATE
  GVH_BINARY="$<TARGET_FILE:glimmervoxhaven>" GVH_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  GVH_ROM_FONT="${GVH_ROM_FONT}")
add_dependencies(unit_tests glimmervoxhaven)
gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 60)

# Whole-program scenarios: a headless script and the lines its run must produce.
file(GLOB scenario_scripts CONFIGURE_DEPENDS tests/scenarios/*.script)
foreach(script IN LISTS scenario_scripts)
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME scenario.${name}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/run_scenario.sh $<TARGET_FILE:glimmervoxhaven> ${script})
endforeach()

file(GLOB bench_sources CONFIGURE_DEPENDS bench/*_bench.cpp)
if(bench_sources AND GVH_BENCH)
  add_executable(benchmarks ${bench_sources})
  target_link_libraries(benchmarks PRIVATE frontends benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(benchmarks PRIVATE GVH_BINARY="$<TARGET_FILE:glimmervoxhaven>")
  add_dependencies(benchmarks glimmervoxhaven)
endif()

# The layers keep to their own includes.
add_test(NAME layout.includes COMMAND ${CMAKE_SOURCE_DIR}/tests/layout_check.sh ${CMAKE_SOURCE_DIR})

# What the window and terminal tests run, so a tree that builds only those
# (the ThreadSanitizer one) builds it all; each area adds its tools.
add_custom_target(host_tests)
add_dependencies(host_tests glimmervoxhaven)

# Each area's own tests.
include(${CMAKE_SOURCE_DIR}/cmake/tests/content.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/tests/packaging.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/tests/reader.cmake)
if(GVH_RECORDING)
  include(${CMAKE_SOURCE_DIR}/cmake/tests/record.cmake)
endif()
include(${CMAKE_SOURCE_DIR}/cmake/tests/terminal.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/tests/web.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/tests/window.cmake)
