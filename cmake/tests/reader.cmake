# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The article reader: a scenario that cannot run here (tests/run_scenario.sh exits
# 77) shows as skipped.
foreach(script IN LISTS scenario_scripts)
  get_filename_component(name ${script} NAME_WE)
  set_tests_properties(scenario.${name} PROPERTIES SKIP_RETURN_CODE 77)
endforeach()
