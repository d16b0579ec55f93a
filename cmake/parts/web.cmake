# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The web edition, on demand (./build.sh web, and the browser test's set-up):
# Debian's emscripten builds it in a tree of its own (cmake/web) from this
# tree's generated content. Not part of the normal build, which needs no emscripten.
# It is built inside this build tree; AdPlug's and libbinio's sources are
# fetched from Debian unless GVH_ADPLUG_SOURCE_DIR and GVH_BINIO_SOURCE_DIR name
# unpacked ones (an offline build).
set(GVH_WEB_DIR ${CMAKE_BINARY_DIR}/web CACHE PATH "Where the web edition is built (its site in site/)")
set(GVH_ADPLUG_SOURCE_DIR "" CACHE PATH "AdPlug's unpacked source for the web edition (empty: fetched)")
set(GVH_BINIO_SOURCE_DIR "" CACHE PATH "libbinio's unpacked source for the web edition (empty: fetched)")
add_custom_target(web_site
  COMMAND ${CMAKE_COMMAND} -E env GVH_ADPLUG_SOURCE_DIR=${GVH_ADPLUG_SOURCE_DIR}
          GVH_BINIO_SOURCE_DIR=${GVH_BINIO_SOURCE_DIR}
          ${CMAKE_SOURCE_DIR}/tools/web/build_site.sh ${GVH_GENERATED} ${GVH_WEB_DIR}
          $<IF:$<BOOL:${GVH_WERROR}>,ON,OFF>
  COMMENT "Building the web edition in ${GVH_WEB_DIR}"
  USES_TERMINAL VERBATIM)
# The generated content comes from these targets' custom commands.
add_dependencies(web_site magazine platform)
