# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers

# debian/changelog is made from CHANGELOG.md and the project's version with its suffix
# (MOZARO_VERSION in CMakeLists.txt), the one home of both:
#   cmake -P packaging/debian-changelog.cmake              writes debian/changelog
#   cmake -DCHECK=ON -P packaging/debian-changelog.cmake   fails when it is not what it would write
# The maintainer is debian/control's.
cmake_minimum_required(VERSION 3.25)
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)

file(READ "${root}/CMakeLists.txt" project_file)
if(NOT project_file MATCHES "project\\(mozaro VERSION ([^ )]+)")
    message(FATAL_ERROR "found no version in project() of ${root}/CMakeLists.txt")
endif()
set(version "${CMAKE_MATCH_1}")
# A snapshot's suffix, set beside the project's version.
if(NOT project_file MATCHES "\nset\\(MOZARO_VERSION_SUFFIX \"([^\"]*)\"\\)")
    message(FATAL_ERROR "found no set(MOZARO_VERSION_SUFFIX \"...\") in ${root}/CMakeLists.txt")
endif()
string(APPEND version "${CMAKE_MATCH_1}")
file(STRINGS "${root}/debian/control" maintainer REGEX "^Maintainer: ")
string(REGEX REPLACE "^Maintainer: *" "" maintainer "${maintainer}")

mozaro_debian_changelog("${root}/CHANGELOG.md" "${version}" "${maintainer}" text)
set(changelog "${root}/debian/changelog")
if(CHECK)
    file(READ "${changelog}" committed)
    if(NOT committed STREQUAL text)
        file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/changelog.expected" "${text}")
        message(FATAL_ERROR "${changelog} is not made from CHANGELOG.md and version ${version}: "
            "run `cmake -P packaging/debian-changelog.cmake` and commit the result (it would "
            "write ${CMAKE_CURRENT_BINARY_DIR}/changelog.expected)")
    endif()
else()
    file(WRITE "${changelog}" "${text}")
endif()
