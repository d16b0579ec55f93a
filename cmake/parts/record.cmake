# The headless front-end records videos (--record) with FFmpeg's libraries.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
target_link_libraries(frontend_headless PUBLIC PkgConfig::FFMPEG)
