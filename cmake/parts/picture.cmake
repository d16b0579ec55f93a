# The intro picture, painted by a program of ours at build time.
add_executable(painter tools/painter/painter.cpp tools/painter/scene.cpp
  tools/painter/composition.cpp tools/painter/landscape.cpp tools/painter/shore.cpp
  tools/painter/logo.cpp tools/painter/palette.cpp tools/painter/noise.cpp
  tools/painter/lettering.cpp tools/painter/picture_check.cpp)
target_compile_options(painter PRIVATE ${GVH_WARNINGS})
target_link_libraries(painter PRIVATE tool_preview)  # defined in screens.cmake
file(MAKE_DIRECTORY ${GVH_GENERATED}/content ${CMAKE_BINARY_DIR}/previews)

add_custom_command(
  OUTPUT ${GVH_GENERATED}/content/intro_picture.cpp ${CMAKE_BINARY_DIR}/previews/intro-picture.png
  COMMAND painter --cpp=${GVH_GENERATED}/content/intro_picture.cpp
          --png=${CMAKE_BINARY_DIR}/previews/intro-picture.png
  DEPENDS painter
  COMMENT "Painting the intro picture"
  VERBATIM)
target_sources(magazine PRIVATE ${GVH_GENERATED}/content/intro_picture.cpp)

cmake_language(DEFER CALL target_compile_definitions unit_tests PRIVATE
  GVH_PAINTER="$<TARGET_FILE:painter>")
cmake_language(DEFER CALL add_dependencies unit_tests painter)
