# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers

# The launcher passes desktop-file-validate without a word: errors, warnings and hints all fail.
# The program opens no files, so the launcher hands it none: Exec has no field codes.
#   cmake -DAPP_ID=<id> -DLAUNCHER=<the built launcher> -P check_desktop.cmake
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

mozaro_require(validate desktop-file-validate desktop-file-utils)
set(launcher "${LAUNCHER}")

mozaro_run("the launcher" SILENT COMMAND ${validate} "${launcher}")

file(STRINGS "${launcher}" exec REGEX "^Exec=")
if(exec MATCHES "%")
    mozaro_fail("the launcher passes arguments to the program: ${exec}")
endif()

mozaro_finish()
