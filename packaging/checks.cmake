# Checks of what the package installs: the launcher entry and the metainfo against their
# validators, and the Debian changelog's version against the project's (label packaging).
find_program(VELMORA_DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(VELMORA_APPSTREAMCLI appstreamcli)
if(VELMORA_DESKTOP_FILE_VALIDATE)
  add_test(NAME packaging_desktop_entry_validates
    COMMAND ${VELMORA_DESKTOP_FILE_VALIDATE} ${VELMORA_DESKTOP_FILE})
  set_tests_properties(packaging_desktop_entry_validates PROPERTIES LABELS packaging)
endif()
if(VELMORA_APPSTREAMCLI)
  add_test(NAME packaging_metainfo_validates
    COMMAND ${VELMORA_APPSTREAMCLI} validate --no-net ${VELMORA_METAINFO_FILE})
  set_tests_properties(packaging_metainfo_validates PROPERTIES LABELS packaging)
endif()
add_test(NAME packaging_changelog_version
  COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${CMAKE_SOURCE_DIR}/debian/changelog
          -DVERSION=${PROJECT_VERSION} -P ${VELMORA_PACKAGING_DIR}/check_changelog_version.cmake)
set_tests_properties(packaging_changelog_version PROPERTIES LABELS packaging)
