# The web edition, on demand (./build.sh web, and the browser test's set-up):
# Debian's emscripten builds it in a tree of its own (cmake/web) from this
# tree's generated content. Not part of the normal build, which needs no emscripten.
set(GVH_WEB_DIR ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "Where the web edition is built (its site in site/)")
add_custom_target(web_site
  COMMAND ${CMAKE_SOURCE_DIR}/tools/web/build_site.sh ${GVH_GENERATED} ${GVH_WEB_DIR}
          $<IF:$<BOOL:${GVH_WERROR}>,ON,OFF>
  COMMENT "Building the web edition in ${GVH_WEB_DIR}"
  USES_TERMINAL VERBATIM)
# The generated content comes from these targets' custom commands.
add_dependencies(web_site magazine platform)
