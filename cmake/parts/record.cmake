# The headless front-end records videos (--record) with FFmpeg's libraries.
gvh_require_modules(FFMPEG "libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev"
  libavformat libavcodec libswscale libswresample libavutil)
target_link_libraries(frontend_headless PUBLIC PkgConfig::FFMPEG)
