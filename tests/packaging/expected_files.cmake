# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers

# Every file that an install lays out, relative to the prefix, and nothing else. The install
# check and the Debian package check both hold their results against this list.
# The program goes into GAMESDIR, the build's MOZARO_INSTALL_GAMESDIR (games by default).
set(MOZARO_EXPECTED_FILES
    ${GAMESDIR}/mozaro
    share/applications/${MOZARO_APP_ID}.desktop
    share/doc/mozaro/copyright
    share/icons/hicolor/16x16/apps/${MOZARO_APP_ID}.png
    share/icons/hicolor/32x32/apps/${MOZARO_APP_ID}.png
    share/icons/hicolor/48x48/apps/${MOZARO_APP_ID}.png
    share/icons/hicolor/64x64/apps/${MOZARO_APP_ID}.png
    share/icons/hicolor/128x128/apps/${MOZARO_APP_ID}.png
    share/icons/hicolor/scalable/apps/${MOZARO_APP_ID}.svg
    share/man/man6/mozaro.6
    share/metainfo/${MOZARO_APP_ID}.metainfo.xml
)
# The licence of the font the program carries, when it carries one.
if(FONT_LICENCE)
    list(APPEND MOZARO_EXPECTED_FILES share/doc/mozaro/LiberationSerif.copyright)
    list(SORT MOZARO_EXPECTED_FILES)
endif()
