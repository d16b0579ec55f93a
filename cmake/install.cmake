# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# What `cmake --install` puts where, in the layout a Linux desktop expects. The
# program goes to games/ (/usr/games, /usr/local/games), as Debian places games
# and demos; GVH_INSTALL_GAMESDIR=bin puts it in bin/ (Flatpak, other systems).
# Nothing installed names the configure-time prefix, so `--prefix` at install
# time works: the desktop entry runs the program by its name, found on PATH.
include(GNUInstallDirs)

install(TARGETS glimmervoxhaven RUNTIME DESTINATION ${GVH_INSTALL_GAMESDIR})
if(GVH_RECORDING)
  install(TARGETS recorder_module LIBRARY DESTINATION ${GVH_INSTALL_MODULEDIR})
endif()

configure_file(packaging/glimmervoxhaven.desktop.in ${CMAKE_BINARY_DIR}/packaging/${GVH_APP_ID}.desktop @ONLY)
configure_file(packaging/metainfo.xml.in ${CMAKE_BINARY_DIR}/packaging/${GVH_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${GVH_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${GVH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS GVH_ICON_SIZES)
  install(FILES ${GVH_ICON_DIR}/${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${GVH_APP_ID}.png)
endforeach()
install(FILES packaging/bash-completion/glimmervoxhaven
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The man page and the changelog carry project(VERSION) and the top changelog
# entry's date; they are made here, then compressed as distributions keep them,
# reproducibly (no name or time inside).
configure_file(packaging/glimmervoxhaven.6.in ${CMAKE_BINARY_DIR}/packaging/glimmervoxhaven.6 @ONLY)
set(GVH_PACKAGE_VERSION ${PROJECT_VERSION})
configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(compressed_docs)
foreach(file glimmervoxhaven.6 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${file}.gz
    COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/${file} > ${CMAKE_BINARY_DIR}/packaging/${file}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/${file})
  list(APPEND compressed_docs ${CMAKE_BINARY_DIR}/packaging/${file}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed_docs})
install(FILES ${CMAKE_BINARY_DIR}/packaging/glimmervoxhaven.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md docs/fidelity.md packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
