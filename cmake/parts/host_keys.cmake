# The host keys (volume) in a real terminal, through tmux.
add_test(NAME terminal.tmux.host_keys
  COMMAND ${CMAKE_SOURCE_DIR}/tests/terminal_host_keys.sh $<TARGET_FILE:glimmervoxhaven>)
set_tests_properties(terminal.tmux.host_keys PROPERTIES LABELS terminal TIMEOUT 240)
