# The article reader. Until the built-in articles and the stored screens are part
# of the tree, blank stand-ins take their place so that the reader links.
if(NOT EXISTS ${CMAKE_SOURCE_DIR}/cmake/parts/articles.cmake)
  target_sources(magazine PRIVATE ${CMAKE_SOURCE_DIR}/tests/standins/articles_standin.cpp)
endif()
if(NOT EXISTS ${CMAKE_SOURCE_DIR}/cmake/parts/screens.cmake)
  target_sources(magazine PRIVATE ${CMAKE_SOURCE_DIR}/tests/standins/screens_standin.cpp)
endif()

# A scenario that cannot run here (tests/run_scenario.sh exits 77) shows as skipped.
# The scenario tests are made after the fragments, hence the deferred call.
function(gvh_mark_scenario_skips)
  file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scenarios/*.script)
  foreach(script IN LISTS scripts)
    get_filename_component(name ${script} NAME_WE)
    set_tests_properties(scenario.${name} PROPERTIES SKIP_RETURN_CODE 77)
  endforeach()
endfunction()
cmake_language(DEFER CALL gvh_mark_scenario_skips)
