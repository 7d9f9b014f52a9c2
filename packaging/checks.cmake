# Checks of what the package installs: the launcher entry and the metainfo against their
# validators, and the Debian changelog's version against the project's (label packaging).
# A validator that is not installed fails its check, saying which package brings it.

# velmora_validator_test(NAME PROGRAM PACKAGE ARGS...)
function(velmora_validator_test name program package)
  find_program(VELMORA_${name}_PROGRAM ${program})
  if(VELMORA_${name}_PROGRAM)
    add_test(NAME packaging_${name} COMMAND ${VELMORA_${name}_PROGRAM} ${ARGN})
  else()
    add_test(NAME packaging_${name} COMMAND ${CMAKE_COMMAND} -E echo
      "${program} is not installed (Debian package ${package}): nothing checked")
    set_tests_properties(packaging_${name} PROPERTIES WILL_FAIL ON)
  endif()
  set_tests_properties(packaging_${name} PROPERTIES LABELS packaging)
endfunction()

velmora_validator_test(desktop_entry_validates desktop-file-validate desktop-file-utils
  ${VELMORA_DESKTOP_FILE})
velmora_validator_test(metainfo_validates appstreamcli appstream
  validate --no-net ${VELMORA_METAINFO_FILE})

add_test(NAME packaging_changelog_version
  COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${CMAKE_SOURCE_DIR}/debian/changelog
          -DVERSION=${PROJECT_VERSION} -P ${VELMORA_PACKAGING_DIR}/check_changelog_version.cmake)
set_tests_properties(packaging_changelog_version PROPERTIES LABELS packaging)
add_test(NAME packaging_build_depends_listed
  COMMAND ${VELMORA_PACKAGING_DIR}/check-build-depends.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(packaging_build_depends_listed PROPERTIES LABELS packaging)
