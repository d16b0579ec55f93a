# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
#
# The program's sources, library by library, and the warnings our own code
# builds with: one list for the native tree (CMakeLists.txt) and the web tree
# (cmake/web/CMakeLists.txt), so a file added to a folder reaches both.
# Set GVH_SOURCE_DIR (the project's source tree) and GVH_WERROR first.
set(gvh_src ${GVH_SOURCE_DIR}/src)

set(GVH_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
if(GVH_WERROR)
  list(APPEND GVH_WARNINGS -Werror)
endif()

# The virtual PC.
file(GLOB gvh_platform_sources CONFIGURE_DEPENDS ${gvh_src}/platform/*.cpp)
# The magazine itself: it sees only platform/pc.h.
file(GLOB gvh_magazine_sources CONFIGURE_DEPENDS
  ${gvh_src}/presentation/*.cpp ${gvh_src}/menus/*.cpp ${gvh_src}/reader/*.cpp
  ${gvh_src}/services/*.cpp ${gvh_src}/music/*.cpp ${gvh_src}/content/*.cpp)
# Code page 437 and UTF-8, which the font converter needs before there are fonts.
file(GLOB gvh_text_sources CONFIGURE_DEPENDS ${gvh_src}/text/*.cpp)
# The picture layer: the renderer and the scaler; the PNG writer (libpng) is
# the native tree's alone.
file(GLOB gvh_render_sources CONFIGURE_DEPENDS ${gvh_src}/render/*.cpp)
set(gvh_render_png_sources ${gvh_src}/render/png.cpp)
list(REMOVE_ITEM gvh_render_sources ${gvh_render_png_sources})

# What every front-end shares, the web's included: the PC keys, the frame
# pacing, the real-time host loop, the tick clock and the text page as rows.
# The rest of common/ (sound through SDL, files, signals, options) is the
# native front-ends' alone.
set(gvh_common_core_sources
  ${gvh_src}/frontends/common/keyboard.cpp ${gvh_src}/frontends/common/pc_keys.cpp
  ${gvh_src}/frontends/common/pacing.cpp ${gvh_src}/frontends/common/real_time_host.cpp
  ${gvh_src}/frontends/common/tick_clock.cpp ${gvh_src}/frontends/common/screen_rows.cpp)
file(GLOB gvh_common_sources CONFIGURE_DEPENDS ${gvh_src}/frontends/common/*.cpp)

file(GLOB gvh_headless_sources CONFIGURE_DEPENDS ${gvh_src}/frontends/headless/*.cpp)
# The headless front-end's recorder (--record), over FFmpeg's libraries.
file(GLOB gvh_recorder_sources CONFIGURE_DEPENDS ${gvh_src}/frontends/headless/record/*.cpp)
file(GLOB gvh_terminal_sources CONFIGURE_DEPENDS ${gvh_src}/frontends/terminal/*.cpp)
file(GLOB gvh_window_sources CONFIGURE_DEPENDS ${gvh_src}/frontends/window/*.cpp)
# The web front-end; the list of AdPlug players it links is built with AdPlug.
file(GLOB gvh_web_sources CONFIGURE_DEPENDS ${gvh_src}/frontends/web/*.cpp)
set(gvh_web_adplug_sources ${gvh_src}/frontends/web/adplug_players.cpp)
list(REMOVE_ITEM gvh_web_sources ${gvh_web_adplug_sources})

# The native program at the top: its one table of options, over every
# front-end's, and the composition root that picks a front-end.
set(gvh_program_sources ${gvh_src}/program_options.cpp)
set(gvh_main_sources ${gvh_src}/main.cpp)
