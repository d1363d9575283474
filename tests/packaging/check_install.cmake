# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers

# Installs the build into a fresh prefix and checks what a desktop will find there: exactly the
# expected files with the right modes, icons of the sizes their folders promise, a launcher whose
# Exec names the installed program by its full path under this install's prefix (not the build's)
# and whose Icon names the installed icons, metadata that finds its launcher, and the manual page
# the build made.
#   cmake -DBUILD_DIR=<build> -DCONFIG=<config> -DROOT=<scratch folder> -DAPP_ID=<id>
#         -DGAMESDIR=<dir> -DMANPAGE=<the built manual page>
#         -P check_install.cmake
# The prefix is <scratch folder>/usr, so that appstream can read the folder as a system's root.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake)

mozaro_require(appstreamcli appstreamcli appstream)
mozaro_require(readelf readelf binutils)

set(PREFIX "${ROOT}/usr")
file(REMOVE_RECURSE "${ROOT}")
execute_process(
    COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --config "${CONFIG}" --prefix "${PREFIX}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "cmake --install ended with ${status}\n${out}${err}")
endif()

# The layout, and the modes: only the program is executable.
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
mozaro_compare_lists("the installed files" MOZARO_EXPECTED_FILES installed)
foreach(path IN LISTS installed)
    file(READ "${PREFIX}/${path}" head HEX LIMIT 4)
    execute_process(COMMAND stat -c %a "${PREFIX}/${path}" OUTPUT_VARIABLE mode
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(path MATCHES "^${GAMESDIR}/")
        set(expected_mode 755)
        if(NOT head STREQUAL "7f454c46")
            mozaro_fail("${path} is not an ELF executable")
        endif()
    else()
        set(expected_mode 644)
    endif()
    if(NOT mode STREQUAL expected_mode)
        mozaro_fail("${path} has mode ${mode}, not ${expected_mode}")
    endif()
endforeach()

# The installed program looks up its libraries where the system keeps them, not beside itself.
if(EXISTS "${PREFIX}/${GAMESDIR}/mozaro")
    execute_process(COMMAND ${readelf} -d "${PREFIX}/${GAMESDIR}/mozaro" OUTPUT_VARIABLE dynamic)
    if(dynamic MATCHES "\\((RPATH|RUNPATH)\\)[^\n]*")
        mozaro_fail("the installed program carries a library search path: ${CMAKE_MATCH_0}")
    endif()
endif()

# A PNG in hicolor/<n>x<n>/ must be n pixels square: the header's width and height say.
foreach(path IN LISTS installed)
    if(NOT path MATCHES "^share/icons/hicolor/([0-9]+)x([0-9]+)/apps/[^/]+\\.png$")
        continue()
    endif()
    set(folder_size "${CMAKE_MATCH_1}x${CMAKE_MATCH_2}")
    file(READ "${PREFIX}/${path}" header HEX LIMIT 24)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 32 8 width)
    string(SUBSTRING "${header}" 40 8 height)
    if(NOT signature STREQUAL "89504e470d0a1a0a")
        mozaro_fail("${path} is not a PNG image")
        continue()
    endif()
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT "${width}x${height}" STREQUAL folder_size)
        mozaro_fail("${path} is ${width}x${height} pixels")
    endif()
endforeach()
foreach(path IN LISTS installed)
    if(path MATCHES "^share/icons/hicolor/scalable/apps/.*\\.svg$")
        file(READ "${PREFIX}/${path}" svg)
        if(NOT svg MATCHES "<svg[ \n]")
            mozaro_fail("${path} is not an SVG image")
        endif()
    endif()
endforeach()

# The launcher starts an installed program and shows an installed icon in every size.
set(launcher "${PREFIX}/share/applications/${MOZARO_APP_ID}.desktop")
if(EXISTS "${launcher}")
    file(STRINGS "${launcher}" exec REGEX "^Exec=")
    file(STRINGS "${launcher}" icon REGEX "^Icon=")
    string(REGEX REPLACE "^Exec=" "" exec "${exec}")
    string(REGEX REPLACE " %f$" "" exec "${exec}")
    string(REGEX REPLACE "^Icon=" "" icon "${icon}")
    if(NOT exec STREQUAL "${PREFIX}/${GAMESDIR}/mozaro")
        mozaro_fail("the launcher's Exec=${exec} is not the installed program, "
                    "${PREFIX}/${GAMESDIR}/mozaro")
    endif()
    file(STRINGS "${launcher}" try_exec REGEX "^TryExec=")
    if(NOT try_exec STREQUAL "TryExec=${exec}")
        mozaro_fail("the launcher's ${try_exec} does not name the program it starts, ${exec}")
    endif()
    foreach(path IN LISTS MOZARO_EXPECTED_FILES)
        if(path MATCHES "^share/icons/hicolor/[^/]+/apps/([^/]+)\\.(png|svg)$"
           AND NOT CMAKE_MATCH_1 STREQUAL icon)
            mozaro_fail("the launcher's Icon=${icon} does not name the icon ${path}")
        endif()
    endforeach()
endif()

# The metadata's launchable and binary name installed files, and appstream finds the metadata,
# the launcher and the icon together as a software centre would.
set(metainfo "${PREFIX}/share/metainfo/${MOZARO_APP_ID}.metainfo.xml")
if(EXISTS "${metainfo}")
    file(READ "${metainfo}" xml)
    string(REGEX MATCH "<launchable type=\"desktop-id\">([^<]*)</launchable>" _ "${xml}")
    if(NOT EXISTS "${PREFIX}/share/applications/${CMAKE_MATCH_1}")
        mozaro_fail("the metadata's launchable '${CMAKE_MATCH_1}' is not an installed launcher")
    endif()
    string(REGEX MATCH "<binary>([^<]*)</binary>" _ "${xml}")
    if(NOT EXISTS "${PREFIX}/${GAMESDIR}/${CMAKE_MATCH_1}")
        mozaro_fail("the metadata's binary '${CMAKE_MATCH_1}' is not an installed program")
    endif()
endif()
mozaro_run("appstream's check of the installed tree" SILENT_ERRORS OUTPUT tree
    COMMAND ${appstreamcli} validate-tree ${MOZARO_APPSTREAM_STRICT} "${ROOT}")

# The installed manual page is the page as the build made it.
set(page "${PREFIX}/share/man/man6/mozaro.6")
if(EXISTS "${page}")
    file(READ "${page}" installed_page)
    file(READ "${MANPAGE}" written)
    if(NOT installed_page STREQUAL written)
        mozaro_fail("${page} is not the manual page the build made")
    endif()
endif()

mozaro_finish()
file(REMOVE_RECURSE "${ROOT}")
