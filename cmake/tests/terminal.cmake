# The terminal front-end in a real terminal: tmux runs the program, sends keys
# and reads the screen back.
foreach(scenario menus sigterm crash resize host_keys)
  add_test(NAME terminal.tmux.${scenario}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/terminal_in_tmux.sh $<TARGET_FILE:glimmervoxhaven> ${scenario})
  set_tests_properties(terminal.tmux.${scenario} PROPERTIES LABELS terminal TIMEOUT 240)
endforeach()
