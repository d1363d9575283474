# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers

# Builds the Debian package into a scratch folder with cpack, as `cpack -G DEB` would in the build
# folder, and reads it with dpkg-deb without installing it: the same files as an install under
# /usr, owned by root with the usual modes and no stray folders; a stripped program; and control
# fields that name the package, its version and architecture, its maintainer, section and home,
# and every package the program needs at run time.
#   cmake -DBUILD_DIR=<build> -DVERSION=<project version> -DCPACK=<cpack> -DWORK=<scratch folder>
#         -P check_deb.cmake
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake)

mozaro_require(dpkg_deb dpkg-deb dpkg)
mozaro_require(dpkg dpkg dpkg)
mozaro_require(shlibdeps dpkg-shlibdeps dpkg-dev)
mozaro_require(file_tool file file)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${CPACK} -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "cpack ended with ${status}\n${out}${err}")
endif()

execute_process(COMMAND ${dpkg} --print-architecture OUTPUT_VARIABLE arch
    OUTPUT_STRIP_TRAILING_WHITESPACE)
file(GLOB debs RELATIVE "${WORK}" "${WORK}/*.deb")
if(NOT debs STREQUAL "mozaro_${VERSION}_${arch}.deb")
    message(FATAL_ERROR "cpack made '${debs}', not mozaro_${VERSION}_${arch}.deb")
endif()
set(deb "${WORK}/${debs}")

# The contents: "<mode> <owner>/<group> <size> <date> <time> ./<path>" for each entry.
mozaro_run("dpkg-deb -c" OUTPUT listing COMMAND ${dpkg_deb} -c "${deb}")
string(REPLACE "\n" ";" entries "${listing}")
set(packaged "")
set(folders "")
foreach(entry IN LISTS entries)
    if(entry STREQUAL "")
        continue()
    endif()
    if(NOT entry MATCHES "^([-dlrwxsStT]+) ([^/ ]+/[^ ]+) +[0-9]+ [^ ]+ [^ ]+ \\./(.*)$")
        mozaro_fail("dpkg-deb -c printed an entry it should not: ${entry}")
        continue()
    endif()
    set(mode "${CMAKE_MATCH_1}")
    set(owner "${CMAKE_MATCH_2}")
    set(path "${CMAKE_MATCH_3}")
    if(NOT owner STREQUAL "root/root")
        mozaro_fail("${path} belongs to ${owner}")
    endif()
    if(path STREQUAL "")
        continue()
    elseif(path MATCHES "/$")
        set(expected_mode drwxr-xr-x)
        list(APPEND folders "${path}")
    elseif(path MATCHES "^usr/bin/")
        set(expected_mode -rwxr-xr-x)
        list(APPEND packaged "${path}")
    else()
        set(expected_mode -rw-r--r--)
        list(APPEND packaged "${path}")
    endif()
    if(NOT mode STREQUAL expected_mode)
        mozaro_fail("${path} has mode ${mode}, not ${expected_mode}")
    endif()
endforeach()
list(TRANSFORM MOZARO_EXPECTED_FILES PREPEND "usr/" OUTPUT_VARIABLE expected)
mozaro_compare_lists("the packaged files" expected packaged)
foreach(folder IN LISTS folders)
    set(holds_a_file FALSE)
    foreach(path IN LISTS packaged)
        string(FIND "${path}" "${folder}" at)
        if(at EQUAL 0)
            set(holds_a_file TRUE)
        endif()
    endforeach()
    if(NOT holds_a_file)
        mozaro_fail("the package has the empty folder ${folder}")
    endif()
endforeach()

# The packaged program carries no debugging sections.
file(MAKE_DIRECTORY "${WORK}/root")
mozaro_run("dpkg-deb -x" COMMAND ${dpkg_deb} -x "${deb}" "${WORK}/root")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${file_tool} -b "${WORK}/root/usr/bin/mozaro"
    OUTPUT_VARIABLE kind)
if(NOT kind MATCHES "^ELF .*, stripped")
    mozaro_fail("the packaged program is not a stripped ELF executable: ${kind}")
endif()

# The control fields.
function(mozaro_field var name)
    execute_process(COMMAND ${dpkg_deb} -f "${deb}" ${name} OUTPUT_VARIABLE value
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${var} "${value}" PARENT_SCOPE)
endfunction()
foreach(field IN ITEMS
        "Package=mozaro"
        "Version=${VERSION}"
        "Architecture=${arch}"
        "Maintainer=The Mozaro developers <dev@mozaro.example>"
        "Section=games"
        "Homepage=https://www.mozaro.example/")
    string(REGEX MATCH "^([^=]+)=(.*)$" _ "${field}")
    set(name "${CMAKE_MATCH_1}")
    set(expected_value "${CMAKE_MATCH_2}")
    mozaro_field(value ${name})
    if(NOT value STREQUAL expected_value)
        mozaro_fail("the control field ${name} is '${value}', not '${expected_value}'")
    endif()
endforeach()

mozaro_field(description Description)
if(NOT description MATCHES "^[^\n]+\n [^\n]")
    mozaro_fail("the package's description lacks a synopsis or a long description:\n${description}")
endif()

# Depends names the package of every library the program links, under the name the release
# gives it (Debian 13 renamed many for its 64-bit time, libqt6core6t64 say), and the Qt plugins
# it loads; versions and alternatives aside.
mozaro_field(depends Depends)
string(REGEX REPLACE " *\\([^)]*\\)" "" names "${depends}")
string(REGEX REPLACE " *[,|] *" ";" names "${names}")
mozaro_require(objdump_tool objdump binutils)
mozaro_run("objdump -p" OUTPUT dynamic COMMAND ${objdump_tool} -p "${WORK}/root/usr/bin/mozaro")
string(REGEX MATCHALL "NEEDED +[^\n]+" needed_lines "${dynamic}")
set(linked_qt FALSE)
foreach(line IN LISTS needed_lines)
    string(REGEX REPLACE "^NEEDED +" "" soname "${line}")
    string(STRIP "${soname}" soname)
    execute_process(COMMAND ${dpkg} -S "*/${soname}" OUTPUT_VARIABLE owners
        RESULT_VARIABLE found ERROR_QUIET)
    if(NOT found STREQUAL "0")
        mozaro_fail("no installed package holds ${soname}, which the program links")
        continue()
    endif()
    # "libqt6core6t64:amd64: /usr/lib/x86_64-linux-gnu/libQt6Core.so.6", one line a file.
    string(REGEX MATCHALL "(^|\n)[^:,\n]+" packages "${owners}")
    list(TRANSFORM packages STRIP)
    list(REMOVE_DUPLICATES packages)
    set(covered FALSE)
    foreach(package IN LISTS packages)
        if(package IN_LIST names)
            set(covered TRUE)
        endif()
    endforeach()
    if(NOT covered)
        mozaro_fail("Depends names none of ${packages}, which hold ${soname}: ${depends}")
    endif()
    if(soname MATCHES "^libQt6")
        set(linked_qt TRUE)
    endif()
endforeach()
if(NOT linked_qt)
    mozaro_fail("objdump found no Qt library among the program's: ${needed_lines}")
endif()
set(loaded_at_run_time qt6-qpa-plugins qt6-translations-l10n)
if(NOT FONT_LICENCE)
    # Without a font of its own, the program needs the system's Liberation fonts.
    list(APPEND loaded_at_run_time fonts-liberation)
endif()
foreach(loaded IN LISTS loaded_at_run_time)
    if(NOT loaded IN_LIST names)
        mozaro_fail("Depends lacks ${loaded}: ${depends}")
    endif()
endforeach()

mozaro_finish()
file(REMOVE_RECURSE "${WORK}")
