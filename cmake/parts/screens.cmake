# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The three text screens: drawings in assets/screens, checked and converted by screen_tool.


add_executable(screen_tool tools/screens/screen_tool.cpp tools/screens/screen_rules.cpp
  tools/screens/screen_source.cpp)
target_compile_options(screen_tool PRIVATE ${GVH_WARNINGS})
target_include_directories(screen_tool PRIVATE tools)
target_link_libraries(screen_tool PRIVATE render)

set(screen_drawings
  ${CMAKE_SOURCE_DIR}/assets/screens/title.screen
  ${CMAKE_SOURCE_DIR}/assets/screens/article-frame.screen
  ${CMAKE_SOURCE_DIR}/assets/screens/closing.screen)
set(GVH_PREVIEWS ${CMAKE_BINARY_DIR}/previews)
file(MAKE_DIRECTORY ${GVH_GENERATED}/content ${GVH_PREVIEWS})
add_custom_command(
  OUTPUT ${GVH_GENERATED}/content/screens.cpp
         ${GVH_PREVIEWS}/title-screen.png
         ${GVH_PREVIEWS}/article-frame-screen.png
         ${GVH_PREVIEWS}/closing-screen.png
  COMMAND screen_tool --cpp=${GVH_GENERATED}/content/screens.cpp --png-dir=${GVH_PREVIEWS}
          title=${CMAKE_SOURCE_DIR}/assets/screens/title.screen
          frame=${CMAKE_SOURCE_DIR}/assets/screens/article-frame.screen
          closing=${CMAKE_SOURCE_DIR}/assets/screens/closing.screen
  DEPENDS screen_tool ${screen_drawings}
  COMMENT "Checking and converting the text screens"
  VERBATIM)
target_sources(magazine PRIVATE ${GVH_GENERATED}/content/screens.cpp)
