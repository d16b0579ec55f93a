# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The article reader: a scenario that cannot run here (tests/run_scenario.sh exits
# 77) shows as skipped.
foreach(script IN LISTS scenario_scripts)
  get_filename_component(name ${script} NAME_WE)
  set_tests_properties(scenario.${name} PROPERTIES SKIP_RETURN_CODE 77)
endforeach()

# A run that stops itself once its screen-save file is written, for the test of
# two runs in one folder.
add_library(stop_after_save MODULE tests/reader/stop_after_save.c)
target_link_libraries(stop_after_save PRIVATE ${CMAKE_DL_LIBS})
target_compile_definitions(unit_tests PRIVATE GVH_STOP_AFTER_SAVE_LIB="$<TARGET_FILE:stop_after_save>")
add_dependencies(unit_tests stop_after_save)
