# What `cmake --install` puts where: the program, its launcher entry, icons, AppStream metainfo
# and manual page, in the places a desktop looks for them (GNUInstallDirs; the Debian package
# installs through this too).
include(GNUInstallDirs)

# The desktop's name for the program: the launcher entry's file name, the metainfo's id, the
# icon's name and, on Wayland, the window's app id, so the desktop can tie the window to its entry.
set(VELMORA_APP_ID org.velmora.VelMora)
target_compile_definitions(velmora PRIVATE VELMORA_APP_ID="${VELMORA_APP_ID}")

set(VELMORA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(VELMORA_ICON_DIR ${CMAKE_SOURCE_DIR}/res/icons)
set(VELMORA_DESKTOP_FILE ${CMAKE_BINARY_DIR}/packaging/${VELMORA_APP_ID}.desktop)
set(VELMORA_METAINFO_FILE ${CMAKE_BINARY_DIR}/packaging/${VELMORA_APP_ID}.metainfo.xml)
set(VELMORA_MAN_PAGE ${CMAKE_BINARY_DIR}/packaging/velmora.1)
configure_file(${VELMORA_PACKAGING_DIR}/velmora.desktop.in ${VELMORA_DESKTOP_FILE} @ONLY)
configure_file(${VELMORA_PACKAGING_DIR}/velmora.metainfo.xml.in ${VELMORA_METAINFO_FILE} @ONLY)
configure_file(${VELMORA_PACKAGING_DIR}/velmora.1.in ${VELMORA_MAN_PAGE} @ONLY)

install(TARGETS velmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VELMORA_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VELMORA_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VELMORA_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Drawn by res/generator from the same bull's-eye as the program's own 32 x 32 icon.
foreach(size IN ITEMS 16 24 32 48 64 128 256)
  install(FILES ${VELMORA_ICON_DIR}/${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${VELMORA_APP_ID}.png)
endforeach()
install(FILES ${VELMORA_ICON_DIR}/scalable.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${VELMORA_APP_ID}.svg)

if(BUILD_TESTING)
  include(${VELMORA_PACKAGING_DIR}/checks.cmake)
endif()
