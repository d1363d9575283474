# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers

# The manual page is portable: mandoc's lint has not a warning for it, and groff, with every
# warning on, formats it for a UTF-8 terminal and for paper (PostScript, which has no Cyrillic
# glyphs) without a word. In a UTF-8 locale both man (man-db, with groff) and mandoc show its
# Bulgarian texts in Cyrillic; in the plain C locale man shows it, in Latin letters, without a
# complaint. whatis and apropos can read its NAME line.
#   cmake -DAPP_ID=<id> -DMANPAGE=<the built manual page> -P check_manpage.cmake
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

mozaro_require(mandoc mandoc mandoc)
mozaro_require(groff groff groff-base)
mozaro_require(man man man-db)
mozaro_require(lexgrog lexgrog man-db)
mozaro_require(col col bsdextrautils)
set(page "${MANPAGE}")
# Texts of the page that are Cyrillic only, each on one line whatever the width.
set(cyrillic Изчисти попълнена)

mozaro_run("mandoc -T lint" SILENT COMMAND ${mandoc} -T lint -W warning "${page}")
mozaro_run("groff" SILENT COMMAND ${groff} -man -ww -z -K utf8 "${page}")
mozaro_run("groff -Tutf8" SILENT COMMAND ${groff} -man -ww -z -K utf8 -Tutf8 "${page}")

# What a reader sees: the formatter's output with its overstruck bold and underlining taken off.
function(mozaro_shown var locale)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=${locale} MANWIDTH=80 ${ARGN}
        COMMAND ${CMAKE_COMMAND} -E env LC_ALL=${locale} ${col} -bx
        RESULTS_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE err)
    list(JOIN ARGN " " command)
    if(NOT status STREQUAL "0;0")
        mozaro_fail("`${command}` in the ${locale} locale ended with ${status}\n${err}")
    elseif(NOT err STREQUAL "")
        mozaro_fail("`${command}` in the ${locale} locale printed on its standard error\n${err}")
    endif()
    if(NOT text MATCHES "\nNAME\n +mozaro - ")
        mozaro_fail("`${command}` in the ${locale} locale shows no NAME section for mozaro:\n"
                    "${text}")
    endif()
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

foreach(reader IN ITEMS man mandoc)
    if(reader STREQUAL "man")
        set(command ${man} --warnings -l "${page}")
    else()
        set(command ${mandoc} -T utf8 -W warning "${page}")
    endif()
    mozaro_shown(text C.UTF-8 ${command})
    foreach(word IN LISTS cyrillic)
        string(FIND "${text}" "${word}" at)
        if(at EQUAL -1)
            mozaro_fail("${reader} in the C.UTF-8 locale does not show \"${word}\":\n${text}")
        endif()
    endforeach()
endforeach()
mozaro_shown(text C ${man} --warnings -l "${page}")

mozaro_run("lexgrog" OUTPUT whatis COMMAND ${lexgrog} "${page}")
if(NOT whatis MATCHES ": \"mozaro - [^\"]+\"\n$")
    mozaro_fail("whatis would not list the page as mozaro: ${whatis}")
endif()

mozaro_finish()
