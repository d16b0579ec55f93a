# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The web edition, on demand (./build.sh web, and the browser test's set-up):
# Debian's emscripten builds it in a tree of its own (cmake/web) from this
# tree's generated content. Not part of the normal build, which needs no emscripten.
set(GVH_WEB_DIR ${CMAKE_BINARY_DIR}/web CACHE PATH "Where the web edition is built (its site in site/)")
set(GVH_ADPLUG_SOURCE_DIR "" CACHE PATH "AdPlug's unpacked source for the web edition (empty: fetched)")
set(GVH_BINIO_SOURCE_DIR "" CACHE PATH "libbinio's unpacked source for the web edition (empty: fetched)")
# The site's icons (a favicon, and the two a phone's home screen asks for), cut
# by the icon tool as the desktop's are (its window icon source is not used).
set(GVH_WEB_ICON_DIR ${CMAKE_BINARY_DIR}/web-icons)
add_custom_command(
  OUTPUT ${GVH_WEB_ICON_DIR}/32.png ${GVH_WEB_ICON_DIR}/192.png ${GVH_WEB_ICON_DIR}/512.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GVH_WEB_ICON_DIR}
  COMMAND icon_tool --png-dir=${GVH_WEB_ICON_DIR} --cpp=${GVH_WEB_ICON_DIR}/unused.cpp 32 192 512
  DEPENDS icon_tool
  COMMENT "Cutting the web edition's icons"
  VERBATIM)
add_custom_target(web_icons DEPENDS ${GVH_WEB_ICON_DIR}/32.png ${GVH_WEB_ICON_DIR}/192.png ${GVH_WEB_ICON_DIR}/512.png)
add_custom_target(web_site
  COMMAND ${CMAKE_COMMAND} -E env GVH_ADPLUG_SOURCE_DIR=${GVH_ADPLUG_SOURCE_DIR}
          GVH_BINIO_SOURCE_DIR=${GVH_BINIO_SOURCE_DIR}
          ${CMAKE_SOURCE_DIR}/tools/web/build_site.sh ${GVH_GENERATED} ${GVH_WEB_DIR}
          $<IF:$<BOOL:${GVH_WERROR}>,ON,OFF> ${GVH_WEB_ICON_DIR}
  COMMENT "Building the web edition in ${GVH_WEB_DIR}"
  USES_TERMINAL VERBATIM)
# The generated content comes from these targets' custom commands.
add_dependencies(web_site magazine platform web_icons)
