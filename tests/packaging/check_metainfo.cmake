# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers

# The software centre's metadata passes appstream's validator offline and strictly: errors,
# warnings and infos all fail; only pedantic hints are allowed.
#   cmake -DAPP_ID=<id> -DMETAINFO=<the built metadata> -P check_metainfo.cmake
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

mozaro_require(appstreamcli appstreamcli appstream)
set(metainfo "${METAINFO}")

mozaro_run("the metadata" OUTPUT report
    COMMAND ${appstreamcli} validate ${MOZARO_APPSTREAM_STRICT} --explain "${metainfo}")
message(STATUS "${report}")

mozaro_finish()
