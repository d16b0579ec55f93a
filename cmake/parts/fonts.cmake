# The virtual PC's fonts, converted from Debian's console fonts (console-setup-linux).
add_executable(fontconv tools/fontconv.cpp)
target_compile_options(fontconv PRIVATE ${GVH_WARNINGS})
target_link_libraries(fontconv PRIVATE codepage ZLIB::ZLIB)
set(GVH_FONT_DIR /usr/share/consolefonts CACHE PATH "Where the console fonts are")
add_custom_command(
  OUTPUT ${GVH_GENERATED}/platform/fonts.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GVH_GENERATED}/platform
  COMMAND fontconv ${GVH_GENERATED}/platform/fonts.cpp ${GVH_FONT_DIR}
  DEPENDS fontconv
  COMMENT "Converting the console fonts")
target_sources(platform PRIVATE ${GVH_GENERATED}/platform/fonts.cpp)
