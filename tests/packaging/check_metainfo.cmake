# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers

# The software centre's metadata passes appstream's validator offline and strictly: errors,
# warnings and infos all fail; only pedantic hints are allowed. It names as media types the
# program opens every kind of file that the launcher offers the program for.
#   cmake -DAPP_ID=<id> -DMETAINFO=<the built metadata> -DLAUNCHER=<the built launcher>
#         -P check_metainfo.cmake
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

mozaro_require(appstreamcli appstreamcli appstream)
set(metainfo "${METAINFO}")

mozaro_run("the metadata" OUTPUT report
    COMMAND ${appstreamcli} validate ${MOZARO_APPSTREAM_STRICT} --explain "${metainfo}")
message(STATUS "${report}")

file(STRINGS "${LAUNCHER}" types REGEX "^MimeType=")
string(REGEX REPLACE "^MimeType=" "" types "${types}")
# file(STRINGS) keeps the semicolons of a line, escaped: they part the list again.
string(REPLACE "\\;" ";" types "${types}")
file(READ "${metainfo}" xml)
string(REGEX MATCHALL "<mediatype>[^<]*</mediatype>" provided "${xml}")
string(REGEX REPLACE "</?mediatype>" "" provided "${provided}")
if(NOT types)
    mozaro_fail("the launcher offers the program for no kind of file")
endif()
foreach(type IN LISTS types)
    if(type AND NOT type IN_LIST provided)
        mozaro_fail("the launcher offers the program for ${type}, the metadata does not say so")
    endif()
endforeach()

mozaro_finish()
