# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The intro tune: the score in assets/music assembled into the embedded module
# (and a raw copy for outside players, beside it in the build tree).
add_executable(hsc_assemble tools/hsc_assemble.cpp)
target_compile_options(hsc_assemble PRIVATE ${GVH_WARNINGS})
set(GVH_INTRO_SCORE ${CMAKE_SOURCE_DIR}/assets/music/intro-tune.score)
add_custom_command(
  OUTPUT ${GVH_GENERATED}/content/intro_module.cpp ${GVH_GENERATED}/content/intro-module.hsc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GVH_GENERATED}/content
  COMMAND hsc_assemble ${GVH_INTRO_SCORE} ${GVH_GENERATED}/content/intro_module.cpp
          ${GVH_GENERATED}/content/intro-module.hsc
  DEPENDS hsc_assemble ${GVH_INTRO_SCORE}
  COMMENT "Assembling the intro tune")
target_sources(magazine PRIVATE ${GVH_GENERATED}/content/intro_module.cpp)
