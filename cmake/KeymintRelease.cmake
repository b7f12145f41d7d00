# SPDX-License-Identifier: Apache-2.0
#
# The version the programs, the Debian package and the Windows zip carry,
# from project() and CHANGELOG.md:
#   - project() names the last release, which must be the newest section
#     "## [X.Y.Z] - YYYY-MM-DD" of CHANGELOG.md;
#   - while "## [Unreleased]" holds any change ("### Added" and the like),
#     the sources are past that release: KEYMINT_VERSION is "X.Y.Z+dev";
#     with none, the sources are the release: KEYMINT_VERSION is "X.Y.Z".
# Cutting a release: the entries under "Unreleased" become the section of the
# new version with its date, project() takes the new number, and
# "Unreleased" is left with the line naming the version after it.
# Sets KEYMINT_VERSION and KEYMINT_RELEASE_DATE (the date of project()'s
# release), and leaves changelog and release_heading for packaging/.

set(changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
set(release_heading "^## \\[([0-9]+\\.[0-9]+\\.[0-9]+)\\] - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])")
file(STRINGS ${changelog} changelog_lines REGEX "^##")

set(newest_release "")
set(in_unreleased OFF)
set(unreleased_changes OFF)
unset(KEYMINT_RELEASE_DATE)
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^## ")
    set(in_unreleased OFF)
  endif()
  if(line MATCHES "^## \\[Unreleased\\]")
    set(in_unreleased ON)
  elseif(line MATCHES "^### " AND in_unreleased)
    set(unreleased_changes ON)
  elseif(line MATCHES "${release_heading}")
    if(newest_release STREQUAL "")
      set(newest_release ${CMAKE_MATCH_1})
    endif()
    if(CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
      set(KEYMINT_RELEASE_DATE ${CMAKE_MATCH_2})
    endif()
  endif()
endforeach()

if(NOT KEYMINT_RELEASE_DATE)
  message(FATAL_ERROR
    "CHANGELOG.md has no section \"## [${PROJECT_VERSION}] - YYYY-MM-DD\" for the version "
    "set in project(); add one (Keep a Changelog form) when changing the version.")
endif()
if(NOT newest_release STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR
    "CHANGELOG.md's newest release is ${newest_release}, project() says ${PROJECT_VERSION}: "
    "a release is cut in both.")
endif()

if(unreleased_changes)
  set(KEYMINT_VERSION ${PROJECT_VERSION}+dev)
else()
  set(KEYMINT_VERSION ${PROJECT_VERSION})
endif()
