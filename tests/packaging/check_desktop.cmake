# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers

# The launcher passes desktop-file-validate without a word: errors, warnings and hints all fail.
# The launcher hands the program one file (%f, as it takes one), and offers it for pictures.
#   cmake -DAPP_ID=<id> -DLAUNCHER=<the built launcher> -P check_desktop.cmake
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

mozaro_require(validate desktop-file-validate desktop-file-utils)
set(launcher "${LAUNCHER}")

mozaro_run("the launcher" SILENT COMMAND ${validate} "${launcher}")

file(STRINGS "${launcher}" exec REGEX "^Exec=")
if(NOT exec MATCHES "^Exec=[^%]* %f$")
    mozaro_fail("the launcher does not hand the program one file alone: ${exec}")
endif()
file(STRINGS "${launcher}" types REGEX "^MimeType=")
string(REGEX REPLACE "^MimeType=" "" types "${types}")
# file(STRINGS) keeps the semicolons of a line, escaped: they part the list again.
string(REPLACE "\\;" ";" types "${types}")
foreach(type IN ITEMS image/jpeg image/png image/webp image/svg+xml)
    if(NOT type IN_LIST types)
        mozaro_fail("the launcher does not offer the program for ${type}: ${types}")
    endif()
endforeach()

mozaro_finish()
