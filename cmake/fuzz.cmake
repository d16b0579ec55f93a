# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
#
# The fuzz targets (fuzz/*.cpp), each a libFuzzer program over the libraries,
# which GVH_FUZZ builds instrumented for coverage under AddressSanitizer and
# UndefinedBehaviorSanitizer. ./build.sh fuzz builds and runs them.
file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
add_custom_target(fuzz_targets)
foreach(source IN LISTS fuzz_sources)
  get_filename_component(name ${source} NAME_WE)
  add_executable(fuzz_${name} ${source})
  target_compile_options(fuzz_${name} PRIVATE ${GVH_WARNINGS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE frontends)
  add_dependencies(fuzz_targets fuzz_${name})
endforeach()
