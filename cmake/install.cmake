# What `cmake --install` puts where, in the layout a Linux desktop expects. The
# program goes to games/ (/usr/games), as Debian places games and demos.
include(GNUInstallDirs)
set(GVH_APP_ID org.glimmervoxhaven.Issue2)
set(GVH_INSTALL_GAMESDIR games CACHE STRING "Where the program is installed, below the prefix")
set(GVH_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/glimmervoxhaven)

install(TARGETS glimmervoxhaven RUNTIME DESTINATION ${GVH_INSTALL_GAMESDIR})

set(GVH_EXEC ${CMAKE_INSTALL_PREFIX}/${GVH_INSTALL_GAMESDIR}/glimmervoxhaven)
configure_file(packaging/glimmervoxhaven.desktop.in ${CMAKE_BINARY_DIR}/packaging/${GVH_APP_ID}.desktop @ONLY)
configure_file(packaging/metainfo.xml.in ${CMAKE_BINARY_DIR}/packaging/${GVH_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${GVH_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${GVH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS GVH_ICON_SIZES)
  install(FILES ${GVH_ICON_DIR}/${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${GVH_APP_ID}.png)
endforeach()

# The man page and the changelog compressed, as distributions keep them, and
# reproducibly (no name or time inside).
foreach(file glimmervoxhaven.6 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${file}.gz
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/${file} > ${CMAKE_BINARY_DIR}/packaging/${file}.gz
    DEPENDS packaging/${file})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS
  ${CMAKE_BINARY_DIR}/packaging/glimmervoxhaven.6.gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/glimmervoxhaven.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md docs/fidelity.md packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${GVH_DOCDIR})

# `cpack -G DEB` (./build.sh deb): the same install tree as a Debian package, its
# dependencies worked out by dpkg-shlibdeps from the libraries the program links.
set(CPACK_PACKAGE_NAME glimmervoxhaven)
set(CPACK_PACKAGE_VENDOR "The Glimmervoxhaven developers")
set(CPACK_PACKAGE_CONTACT "Glimmervoxhaven developers <developers@glimmervoxhaven.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "1994 disk magazine rebuilt for today's machines")
set(CPACK_PACKAGE_DESCRIPTION "Glimmervoxhaven Issue #2 is a disk magazine as a 1990s DOS program: an intro
on a 320x200 VGA screen with palette cross-fades, a picture and FM music; a
text-mode title screen with little runners; menus in frames that grow from
their centre; thirteen French articles in a smooth-scrolling viewer; and a
closing screen. It runs on a small virtual PC of its own, in a window, in a
text terminal, or headless for tests and recordings.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
