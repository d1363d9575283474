# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers

# The release history is written three times: CHANGELOG.md, the metadata's <releases> and the
# manual page's header. They agree: the metadata lists the changelog's versions in the same
# order, each with the changelog's bullets word for word (whitespace aside), the newest of them is
# the project's version, and the manual page names that version in section 6.
#   cmake -DSOURCE_DIR=<source> -DVERSION=<project version> -P check_releases.cmake
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

# A ';' in a text would split it in CMake's lists: it stands as the record separator meanwhile.
string(ASCII 30 semicolon)

function(mozaro_normalise var text)
    string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
    string(STRIP "${text}" text)
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

# The changelog as "<version>\n  - <bullet>\n...": a "## <version>" heading opens a release,
# other headings close it, and indented lines continue their bullet.
file(READ "${SOURCE_DIR}/CHANGELOG.md" changelog)
string(REPLACE ";" "${semicolon}" changelog "${changelog}")
string(REGEX REPLACE "\n[ \t]+([^ \t\n])" " \\1" changelog "${changelog}")
string(REPLACE "\n" ";" lines "${changelog}")
set(from_changelog "")
set(newest "")
set(in_release FALSE)
foreach(line IN LISTS lines)
    if(line MATCHES "^## +\\[?([0-9][0-9A-Za-z.+~-]*)")
        set(in_release TRUE)
        string(APPEND from_changelog "${CMAKE_MATCH_1}\n")
        if(newest STREQUAL "")
            set(newest "${CMAKE_MATCH_1}")
        endif()
    elseif(line MATCHES "^#")
        set(in_release FALSE)
    elseif(in_release AND line MATCHES "^[-*] +(.*)$")
        mozaro_normalise(bullet "${CMAKE_MATCH_1}")
        string(APPEND from_changelog "  - ${bullet}\n")
    endif()
endforeach()

# The metadata's releases in the same form. An item is plain text: markup inside one is a fault,
# since the changelog has none to match it.
file(READ "${SOURCE_DIR}/packaging/${MOZARO_APP_ID}.metainfo.xml" xml)
string(REPLACE ";" "${semicolon}" xml "${xml}")
string(REGEX MATCH "<releases>.*</releases>" releases "${xml}")
string(REPLACE "<release " ";<release " releases "${releases}")
set(from_metainfo "")
foreach(release IN LISTS releases)
    if(NOT release MATCHES "^<release [^>]*version=\"([^\"]*)\"")
        continue()
    endif()
    set(version "${CMAKE_MATCH_1}")
    string(APPEND from_metainfo "${version}\n")
    string(REGEX MATCHALL "<li>" opened "${release}")
    string(REGEX MATCHALL "<li>[^<]*</li>" items "${release}")
    list(LENGTH opened opened)
    list(LENGTH items plain)
    if(NOT opened EQUAL plain)
        mozaro_fail("a release note item of ${version} holds markup")
    endif()
    foreach(item IN LISTS items)
        string(REGEX REPLACE "^<li>(.*)</li>$" "\\1" item "${item}")
        foreach(entity IN ITEMS "lt:<" "gt:>" "quot:\"" "apos:'" "amp:&")
            string(REGEX MATCH "^([a-z]+):(.)$" _ "${entity}")
            string(REPLACE "&${CMAKE_MATCH_1}${semicolon}" "${CMAKE_MATCH_2}" item "${item}")
        endforeach()
        mozaro_normalise(item "${item}")
        string(APPEND from_metainfo "  - ${item}\n")
    endforeach()
endforeach()

string(REPLACE "${semicolon}" ";" from_changelog "${from_changelog}")
string(REPLACE "${semicolon}" ";" from_metainfo "${from_metainfo}")
if(from_changelog STREQUAL "")
    mozaro_fail("CHANGELOG.md has no release heading")
elseif(NOT from_metainfo STREQUAL from_changelog)
    mozaro_fail("the metadata's releases do not mirror CHANGELOG.md\n"
                "CHANGELOG.md:\n${from_changelog}metadata:\n${from_metainfo}")
endif()
if(NOT newest STREQUAL VERSION)
    mozaro_fail("the newest release in CHANGELOG.md is '${newest}', the project is ${VERSION}")
endif()

file(STRINGS "${SOURCE_DIR}/packaging/mozaro.6" header REGEX "^\\.TH ")
if(NOT header MATCHES "^\\.TH +MOZARO +6 +[^ ]+ +\"Mozaro ([^\"]*)\"")
    mozaro_fail("the manual page's header is not 'MOZARO 6 <date> \"Mozaro <version>\"': ${header}")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    mozaro_fail("the manual page is for version ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()

mozaro_finish()
