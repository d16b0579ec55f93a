# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The intro picture, painted by a program of ours at build time. Its parts are a
# library so the tests can look at the lettering and the pines on their own.
add_library(painter_scene STATIC tools/painter/scene.cpp tools/painter/composition.cpp
  tools/painter/landscape.cpp tools/painter/shore.cpp tools/painter/logo.cpp
  tools/painter/palette.cpp tools/painter/noise.cpp tools/painter/lettering.cpp
  tools/painter/picture_check.cpp)
target_include_directories(painter_scene PUBLIC tools)
target_compile_options(painter_scene PRIVATE ${GVH_WARNINGS})
add_executable(painter tools/painter/painter.cpp)
target_compile_options(painter PRIVATE ${GVH_WARNINGS})
target_include_directories(painter PRIVATE tools)
target_link_libraries(painter PRIVATE painter_scene render)
file(MAKE_DIRECTORY ${GVH_GENERATED}/content ${CMAKE_BINARY_DIR}/previews)

add_custom_command(
  OUTPUT ${GVH_GENERATED}/content/intro_picture.cpp ${CMAKE_BINARY_DIR}/previews/intro-picture.png
  COMMAND painter --cpp=${GVH_GENERATED}/content/intro_picture.cpp
          --png=${CMAKE_BINARY_DIR}/previews/intro-picture.png
  DEPENDS painter
  COMMENT "Painting the intro picture"
  VERBATIM)
target_sources(magazine PRIVATE ${GVH_GENERATED}/content/intro_picture.cpp)
