# The web edition. Its key translation is plain C++ and is tested here with
# the other modules; the site itself is built by Debian's emscripten in a tree
# of its own (cmake/web), and a browser test opens it in Chromium.
add_library(web_keys STATIC src/frontends/web/keys.cpp)
target_compile_options(web_keys PRIVATE ${GVH_WARNINGS})
target_link_libraries(web_keys PUBLIC frontend_common codepage)
cmake_language(DEFER CALL target_link_libraries unit_tests PRIVATE web_keys)
