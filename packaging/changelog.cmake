# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers

# CHANGELOG.md is the one home of the release history: a heading "## <version> (<date>)" for each
# release, newest first, and its notes as "- " bullets, continued on indented lines. Above them,
# "## <version> (unreleased)" opens the notes of the next release, which the tree is a snapshot
# of: the version is then that release's with a suffix, such as 1.2.0~dev (see CMakeLists.txt),
# and the snapshot is one more entry of the history, newest, dated as the release before it (it
# has no date of its own). Any other heading ends the notes.
# mozaro_read_changelog(<file>) sets, in the caller's scope:
#   MOZARO_RELEASE_DATE  the newest entry's date; the newest entry must be MOZARO_VERSION
#   MOZARO_RELEASES_XML  every entry as AppStream <release> elements, the snapshot as a
#                        development release
# mozaro_debian_changelog(<file> <version> <maintainer> <var>) sets <var> to the same history as
# debian/changelog, the newest entry first, which must be <version>; a snapshot is UNRELEASED.
function(mozaro_read_changelog file)
    _mozaro_parse_changelog("${file}" "${MOZARO_VERSION}")
    set(xml "")
    foreach(r RANGE 1 ${_mc_count})
        set(type "")
        if(_mc_${r}_snapshot)
            set(type " type=\"development\"")
        endif()
        string(APPEND xml
            "    <release version=\"${_mc_${r}_version}\"${type} date=\"${_mc_${r}_date}\">\n"
            "      <description>\n        <ul>\n")
        foreach(i RANGE 1 ${_mc_${r}_items})
            _mozaro_escape(text "${_mc_${r}_${i}}")
            string(APPEND xml "          <li>${text}</li>\n")
        endforeach()
        string(APPEND xml "        </ul>\n      </description>\n    </release>\n")
    endforeach()
    set(MOZARO_RELEASE_DATE "${_mc_1_date}" PARENT_SCOPE)
    set(MOZARO_RELEASES_XML "${xml}" PARENT_SCOPE)
endfunction()

# CHANGELOG.md gives each release a date but no time of day, and Debian's changelog wants both,
# each entry later than the one before it: a release is dated noon UTC, and a release made on the
# same day as the one before it, as the snapshot always is, an hour after that one.
function(mozaro_debian_changelog file version maintainer var)
    _mozaro_parse_changelog("${file}" "${version}")
    set(previous_date "")
    foreach(r RANGE ${_mc_count} 1 -1)
        if(_mc_${r}_date STREQUAL previous_date)
            math(EXPR hour "${hour} + 1")
        else()
            set(hour 12)
        endif()
        if(hour GREATER 23)
            message(FATAL_ERROR "${file} has more than 12 releases on ${_mc_${r}_date}")
        endif()
        set(previous_date "${_mc_${r}_date}")
        _mozaro_rfc2822_date(_mc_${r}_stamp "${_mc_${r}_date}" ${hour})
    endforeach()
    set(text "")
    foreach(r RANGE 1 ${_mc_count})
        set(distribution unstable)
        if(_mc_${r}_snapshot)
            set(distribution UNRELEASED)
        endif()
        string(APPEND text
            "mozaro (${_mc_${r}_version}) ${distribution}; urgency=medium\n\n")
        foreach(i RANGE 1 ${_mc_${r}_items})
            _mozaro_wrap(item "${_mc_${r}_${i}}" "  * " "    ")
            string(APPEND text "${item}")
        endforeach()
        string(APPEND text "\n -- ${maintainer}  ${_mc_${r}_stamp}\n")
        if(r LESS _mc_count)
            string(APPEND text "\n")
        endif()
    endforeach()
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

# Reads the entries into the caller's scope: _mc_count of them, newest first; for entry r
# _mc_<r>_version, _mc_<r>_date, _mc_<r>_snapshot and _mc_<r>_items notes, note i in
# _mc_<r>_<i>, its lines joined. <version> is the newest entry's: a release's, or a snapshot's,
# <release>~<suffix> of the release that the unreleased heading names.
macro(_mozaro_parse_changelog file version)
    file(STRINGS "${file}" _mc_lines ENCODING UTF-8)
    set(_mc_count 0)
    set(_mc_in_release FALSE)
    set(_mc_in_item FALSE)
    string(REGEX REPLACE "~.*$" "" _mc_release "${version}")
    foreach(_mc_line IN LISTS _mc_lines)
        if(_mc_line MATCHES "^## +([0-9][0-9A-Za-z.+~-]*) +\\(unreleased\\)$")
            if(NOT _mc_count EQUAL 0)
                message(FATAL_ERROR "${file}: '${_mc_line}' stands below a release; the notes "
                                    "of the next release go above every release")
            endif()
            if("${version}" STREQUAL "${_mc_release}"
                    OR NOT "${CMAKE_MATCH_1}" STREQUAL "${_mc_release}")
                message(FATAL_ERROR "${file} holds the notes of ${CMAKE_MATCH_1}, not released "
                    "yet, but the project's version is ${version}: between releases it is the "
                    "next release's with a suffix, such as ${CMAKE_MATCH_1}~dev "
                    "(MOZARO_VERSION_SUFFIX in CMakeLists.txt)")
            endif()
            set(_mc_count 1)
            set(_mc_1_version "${version}")
            set(_mc_1_snapshot TRUE)
            set(_mc_1_items 0)
            set(_mc_in_release TRUE)
            set(_mc_in_item FALSE)
        elseif(_mc_line MATCHES "^## +([0-9][0-9A-Za-z.+~-]*) +\\(([0-9]+)-([0-9]+)-([0-9]+)\\)$")
            math(EXPR _mc_count "${_mc_count} + 1")
            set(_mc_${_mc_count}_version "${CMAKE_MATCH_1}")
            set(_mc_${_mc_count}_date "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
            set(_mc_${_mc_count}_snapshot FALSE)
            set(_mc_${_mc_count}_items 0)
            set(_mc_in_release TRUE)
            set(_mc_in_item FALSE)
        elseif(_mc_line MATCHES "^#")
            set(_mc_in_release FALSE)
            set(_mc_in_item FALSE)
        elseif(_mc_in_release AND _mc_line MATCHES "^[-*] +(.*)$")
            math(EXPR _mc_${_mc_count}_items "${_mc_${_mc_count}_items} + 1")
            set(_mc_${_mc_count}_${_mc_${_mc_count}_items} "${CMAKE_MATCH_1}")
            set(_mc_in_item TRUE)
        elseif(_mc_in_item AND _mc_line MATCHES "^[ \t]+(.+)$")
            string(APPEND _mc_${_mc_count}_${_mc_${_mc_count}_items} " ${CMAKE_MATCH_1}")
        endif()
    endforeach()
    if(_mc_count EQUAL 0 OR (_mc_count EQUAL 1 AND _mc_1_snapshot))
        message(FATAL_ERROR "${file} has no heading '## <version> (<date>)'")
    endif()
    if(_mc_1_snapshot)
        set(_mc_1_date "${_mc_2_date}")
    elseif(NOT "${version}" STREQUAL "${_mc_release}")
        message(FATAL_ERROR "the project's version is ${version}, a snapshot, but ${file} holds "
                            "no notes under '## ${_mc_release} (unreleased)'")
    endif()
    if(NOT _mc_1_version STREQUAL "${version}")
        message(FATAL_ERROR "the newest release in ${file} is ${_mc_1_version}, but the "
                            "project's version is ${version}")
    endif()
    foreach(_mc_r RANGE 1 ${_mc_count})
        if(_mc_${_mc_r}_items EQUAL 0)
            message(FATAL_ERROR "${file}: release ${_mc_${_mc_r}_version} has no notes")
        endif()
    endforeach()
endmacro()

function(_mozaro_escape var text)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

# "Fri, 18 Dec 2026 12:00:00 +0000" for a date YYYY-MM-DD and an hour.
function(_mozaro_rfc2822_date var date hour)
    string(REGEX MATCH "^([0-9]+)-0*([0-9]+)-0*([0-9]+)$" _ "${date}")
    set(y ${CMAKE_MATCH_1})
    set(m ${CMAKE_MATCH_2})
    set(d ${CMAKE_MATCH_3})
    # The day of the week by Sakamoto's method; 0 is Sunday.
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR month_index "${m} - 1")
    list(GET offsets ${month_index} offset)
    if(m LESS 3)
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${d}) % 7")
    set(days Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET days ${weekday} day_name)
    list(GET months ${month_index} month_name)
    string(REGEX MATCH "^[0-9]+" year "${date}")
    if(d LESS 10)
        set(d "0${d}")
    endif()
    if(hour LESS 10)
        set(hour "0${hour}")
    endif()
    set(${var} "${day_name}, ${d} ${month_name} ${year} ${hour}:00:00 +0000" PARENT_SCOPE)
endfunction()

# Wraps a note into lines of at most 79 bytes, the first after <first>, the rest after <rest>.
function(_mozaro_wrap var text first rest)
    # Semicolons would split CMake's lists; they travel as the unit separator meanwhile.
    string(ASCII 31 unit)
    string(REPLACE ";" "${unit}" text "${text}")
    string(REGEX REPLACE "  +" " " text "${text}")
    string(REPLACE " " ";" words "${text}")
    set(out "")
    set(line "${first}")
    set(empty TRUE)
    foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" length)
        if(empty)
            string(APPEND line "${word}")
            set(empty FALSE)
        elseif(length GREATER 79)
            string(APPEND out "${line}\n")
            set(line "${rest}${word}")
        else()
            string(APPEND line " ${word}")
        endif()
    endforeach()
    string(APPEND out "${line}\n")
    string(REPLACE "${unit}" ";" out "${out}")
    set(${var} "${out}" PARENT_SCOPE)
endfunction()
