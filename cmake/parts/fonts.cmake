# The virtual PC's fonts, the IBM PC shapes: the text mode's cut from ansilove's
# rendering of all 256 codes in its 80x25 (VGA 8x16) font, the ROM's 8x8 set
# rasterised from the PC BIOS font of fonts-pc-extra.
find_program(GVH_ANSILOVE ansilove REQUIRED)
find_package(Freetype REQUIRED)
set(GVH_ROM_FONT /usr/share/fonts/pc/Px_IBM_BIOS.ttf CACHE FILEPATH "The PC BIOS's 8x8 font, on its pixel grid")
add_executable(fontconv tools/fontconv.cpp)
target_compile_options(fontconv PRIVATE ${GVH_WARNINGS})
target_link_libraries(fontconv PRIVATE text PkgConfig::PNG Freetype::Freetype)
set(font_dir ${GVH_GENERATED}/fonts)
add_custom_command(
  OUTPUT ${GVH_GENERATED}/platform/fonts.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GVH_GENERATED}/platform ${font_dir}
  COMMAND fontconv --codes ${font_dir}/codes.bin
  COMMAND ${GVH_ANSILOVE} -q -t bin -c 16 -f 80x25 -o ${font_dir}/8x16.png ${font_dir}/codes.bin
  COMMAND fontconv ${GVH_GENERATED}/platform/fonts.cpp ${font_dir}/8x16.png ${GVH_ROM_FONT}
  DEPENDS fontconv ${GVH_ROM_FONT}
  COMMENT "Making the IBM PC fonts")
target_sources(platform PRIVATE ${GVH_GENERATED}/platform/fonts.cpp)
