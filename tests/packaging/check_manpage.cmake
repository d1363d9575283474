# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers

# The manual page formats without a single warning: through groff with every warning on, for
# the default typesetter (PostScript, which has no Cyrillic glyphs) and for a UTF-8 terminal;
# and through man as a reader runs it, in a UTF-8 locale and in the plain C locale. whatis and
# apropos can read its NAME line.
#   cmake -DAPP_ID=<id> -DMANPAGE=<the built manual page> -P check_manpage.cmake
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

mozaro_require(groff groff groff-base)
mozaro_require(man man man-db)
mozaro_require(lexgrog lexgrog man-db)
set(page "${MANPAGE}")

mozaro_run("groff" SILENT COMMAND ${groff} -man -ww -z -K utf8 "${page}")
mozaro_run("groff -Tutf8" SILENT COMMAND ${groff} -man -ww -z -K utf8 -Tutf8 "${page}")
foreach(locale IN ITEMS C.UTF-8 C)
    mozaro_run("man in the ${locale} locale" SILENT_ERRORS OUTPUT text
        COMMAND ${CMAKE_COMMAND} -E env LC_ALL=${locale} MANWIDTH=80
            ${man} --warnings -l "${page}")
    if(NOT text MATCHES "\nNAME\n +mozaro - ")
        mozaro_fail("man in the ${locale} locale shows no NAME section for mozaro:\n${text}")
    endif()
endforeach()

mozaro_run("lexgrog" OUTPUT whatis COMMAND ${lexgrog} "${page}")
if(NOT whatis MATCHES ": \"mozaro - [^\"]+\"\n$")
    mozaro_fail("whatis would not list the page as mozaro: ${whatis}")
endif()

mozaro_finish()
