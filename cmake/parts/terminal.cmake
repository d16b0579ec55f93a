# The terminal front-end reads terminfo (ncurses' tinfo) for the colours and
# compresses kitty images with zlib.
pkg_check_modules(TINFO REQUIRED IMPORTED_TARGET tinfo)
target_link_libraries(frontend_terminal PRIVATE PkgConfig::TINFO ZLIB::ZLIB)

# The terminal front-end in a real terminal: tmux runs the program, sends keys
# and reads the screen back.
foreach(scenario menus sigterm crash resize)
  add_test(NAME terminal.tmux.${scenario}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/terminal_in_tmux.sh $<TARGET_FILE:glimmervoxhaven> ${scenario})
  set_tests_properties(terminal.tmux.${scenario} PROPERTIES LABELS terminal TIMEOUT 240)
endforeach()
