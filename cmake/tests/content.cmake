# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The content tools' own tests: the unit tests run each tool on altered copies
# of its sources and expect it to refuse them.
file(GENERATE OUTPUT ${GVH_GENERATED}/tests/articles_tool.h CONTENT
"// Where the article tests find the article tool and the sources it checks.
#pragma once
constexpr char kArticlesToolPath[] = \"$<TARGET_FILE:articles_tool>\";
constexpr char kArticleSourcesPath[] = \"${GVH_ARTICLE_SOURCES}\";
constexpr char kEnglishArticleSourcesPath[] = \"${GVH_ENGLISH_ARTICLE_SOURCES}\";
")

target_compile_definitions(unit_tests PRIVATE
  GVH_PAINTER="$<TARGET_FILE:painter>")
add_dependencies(unit_tests painter)
target_link_libraries(unit_tests PRIVATE painter_scene)

target_compile_definitions(unit_tests PRIVATE
  GVH_SCREEN_TOOL="$<TARGET_FILE:screen_tool>"
  GVH_SCREEN_DRAWINGS="${CMAKE_SOURCE_DIR}/assets/screens")
add_dependencies(unit_tests screen_tool)

add_test(NAME hsc_assemble.refusals
  COMMAND ${CMAKE_SOURCE_DIR}/tests/hsc_assemble_refusals.sh $<TARGET_FILE:hsc_assemble> ${GVH_INTRO_SCORE})
