# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The thirteen articles: tools/articles.cpp checks the UTF-8 sources in
# assets/articles and stores them as the two code page 437 groups the reader
# uses. A broken rule stops the build with the article, the rule and the figures.
add_executable(articles_tool tools/articles.cpp)
target_compile_options(articles_tool PRIVATE ${GVH_WARNINGS})
target_link_libraries(articles_tool PRIVATE text)

set(GVH_ARTICLE_SOURCES ${CMAKE_SOURCE_DIR}/assets/articles)
file(GLOB article_sources CONFIGURE_DEPENDS ${GVH_ARTICLE_SOURCES}/*.txt)
set(article_groups_cpp ${GVH_GENERATED}/content/article_groups.cpp)
file(MAKE_DIRECTORY ${GVH_GENERATED}/content)

add_custom_command(
  OUTPUT ${article_groups_cpp}
  COMMAND articles_tool ${GVH_ARTICLE_SOURCES} ${article_groups_cpp}
  DEPENDS articles_tool ${article_sources}
  COMMENT "Checking and storing the articles"
  VERBATIM)
target_sources(magazine PRIVATE ${article_groups_cpp})

# The English edition: the same format and rules, its own figures.
set(GVH_ENGLISH_ARTICLE_SOURCES ${CMAKE_SOURCE_DIR}/assets/articles-en)
file(GLOB english_article_sources CONFIGURE_DEPENDS ${GVH_ENGLISH_ARTICLE_SOURCES}/*.txt)
set(english_article_groups_cpp ${GVH_GENERATED}/content/english_article_groups.cpp)
add_custom_command(
  OUTPUT ${english_article_groups_cpp}
  COMMAND articles_tool --edition=en ${GVH_ENGLISH_ARTICLE_SOURCES} ${english_article_groups_cpp}
  DEPENDS articles_tool ${english_article_sources}
  COMMENT "Checking and storing the English articles"
  VERBATIM)
target_sources(magazine PRIVATE ${english_article_groups_cpp})
