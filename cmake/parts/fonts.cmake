# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The virtual PC's fonts, the IBM PC shapes: the text mode's cut from ansilove's
# rendering of all 256 codes in its 80x25 (VGA 8x16) font, the ROM's 8x8 set
# rasterised from the PC BIOS font of fonts-pc-extra.
# Both are build inputs: a missing one stops the configure, naming what to install.
find_program(GVH_ANSILOVE ansilove)
if(NOT GVH_ANSILOVE)
  message(FATAL_ERROR "ansilove is missing: it renders the text mode's font at build time "
    "(Debian's package: ansilove; or -DGVH_ANSILOVE=/path/to/ansilove)")
endif()
gvh_require_package(Freetype "libfreetype-dev")
set(GVH_ROM_FONT /usr/share/fonts/pc/Px_IBM_BIOS.ttf CACHE FILEPATH
  "The PC BIOS's 8x8 font drawn on its pixel grid (Px_IBM_BIOS.ttf of the Ultimate Oldschool PC Font Pack)")
if(NOT EXISTS "${GVH_ROM_FONT}")
  message(FATAL_ERROR "GVH_ROM_FONT: no font at '${GVH_ROM_FONT}': the ROM's 8x8 glyphs are rasterised "
    "from Px_IBM_BIOS.ttf (Debian's package: fonts-pc-extra; or -DGVH_ROM_FONT=/path/to/Px_IBM_BIOS.ttf)")
endif()
add_executable(fontconv tools/fontconv.cpp)
target_compile_options(fontconv PRIVATE ${GVH_WARNINGS})
target_link_libraries(fontconv PRIVATE text PkgConfig::PNG Freetype::Freetype)
set(font_dir ${GVH_GENERATED}/fonts)
add_custom_command(
  OUTPUT ${GVH_GENERATED}/platform/fonts-text.cpp ${GVH_GENERATED}/platform/fonts-rom.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GVH_GENERATED}/platform ${font_dir}
  COMMAND fontconv --codes ${font_dir}/codes.bin
  COMMAND ${GVH_ANSILOVE} -q -t bin -c 16 -f 80x25 -o ${font_dir}/8x16.png ${font_dir}/codes.bin
  COMMAND fontconv ${GVH_GENERATED}/platform/fonts-text.cpp ${GVH_GENERATED}/platform/fonts-rom.cpp
          ${font_dir}/8x16.png ${GVH_ROM_FONT}
  DEPENDS fontconv ${GVH_ROM_FONT}
  COMMENT "Making the IBM PC fonts")
target_sources(platform PRIVATE ${GVH_GENERATED}/platform/fonts-text.cpp ${GVH_GENERATED}/platform/fonts-rom.cpp)
