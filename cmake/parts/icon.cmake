# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The program's icon in the sizes a desktop asks for, and the window's own,
# cut from the painted intro picture by tools/icon.
add_executable(icon_tool tools/icon/icon_tool.cpp ${GVH_GENERATED}/content/intro_picture.cpp)
target_include_directories(icon_tool PRIVATE ${GVH_GENERATED} tools)
target_compile_options(icon_tool PRIVATE ${GVH_WARNINGS})
target_link_libraries(icon_tool PRIVATE render)

set(GVH_ICON_SIZES 16 22 24 32 48 64 96 128 256)
set(GVH_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(icon_pngs)
foreach(size IN LISTS GVH_ICON_SIZES)
  list(APPEND icon_pngs ${GVH_ICON_DIR}/${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_pngs} ${GVH_GENERATED}/frontends/window_icon.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GVH_ICON_DIR} ${GVH_GENERATED}/frontends
  COMMAND icon_tool --png-dir=${GVH_ICON_DIR} --cpp=${GVH_GENERATED}/frontends/window_icon.cpp
          ${GVH_ICON_SIZES}
  DEPENDS icon_tool
  COMMENT "Cutting the icons from the intro picture"
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${icon_pngs})
target_sources(frontend_window PRIVATE ${GVH_GENERATED}/frontends/window_icon.cpp)
