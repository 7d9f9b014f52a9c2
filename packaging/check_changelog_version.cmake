# cmake -DCHANGELOG=debian/changelog -DVERSION=x.y.z -P check_changelog_version.cmake
# The package's upstream version is the project's: its newest changelog entry must name it,
# followed by the Debian revision (1.0.0-1).
file(STRINGS ${CHANGELOG} first LIMIT_COUNT 1)
if(NOT first MATCHES "^velmora \\(([^)]+)-([0-9][^-)]*)\\)")
  message(FATAL_ERROR "${CHANGELOG}: first line is not a velmora entry with a Debian revision "
                      "(velmora (${VERSION}-1) ...): ${first}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG} is at ${CMAKE_MATCH_1}, project(VERSION) at ${VERSION}")
endif()
