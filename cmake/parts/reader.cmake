# The article reader: a scenario that cannot run here (tests/run_scenario.sh exits
# 77) shows as skipped. The scenario tests are made after the fragments, hence
# the deferred call.
function(gvh_mark_scenario_skips)
  file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scenarios/*.script)
  foreach(script IN LISTS scripts)
    get_filename_component(name ${script} NAME_WE)
    set_tests_properties(scenario.${name} PROPERTIES SKIP_RETURN_CODE 77)
  endforeach()
endfunction()
cmake_language(DEFER CALL gvh_mark_scenario_skips)
