# The window front-end asks the X server whether a window manager runs (for its
# full screen) and how large its window really is; SDL itself loads Xlib at run
# time.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(frontend_window PRIVATE PkgConfig::X11)
