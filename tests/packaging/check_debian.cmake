# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers

# Builds the Debian package the way Debian does, twice, and holds it to Debian's own checkers:
#   - the source is exported with git from the work tree as it is: the tracked files with their
#     changes, committed or not (what `git stash create` records, without touching the index or
#     any branch); files git does not track are left out, as a clone would not have them;
#   - `dpkg-buildpackage -us -uc -b` builds it in two folders under WORK, one after the other,
#     with SOURCE_DATE_EPOCH the time of the last commit and, the second time, another folder
#     depth, time zone, locale and umask; the two sets of .deb files must be the same bytes
#     (diffoscope shows how they differ, when it is installed);
#   - `lintian -I --pedantic` on the binary build and on the source package (dpkg-source -b)
#     prints nothing: every tag is fixed, or overridden in debian/ with its reason;
#   - `hardening-check` finds the packaged program position-independent, stack-protected,
#     fortified and with read-only relocations bound at start, and with control-flow
#     protection where the package build found the toolchain to give it;
#   - the packaged program answers --version, --help and an unknown option as it should;
#   - the package holds exactly what an install lays out, under /usr, with Debian's changelog,
#     and the files that debian/copyright names; and its fields name what the program loads at
#     run time, which no library dependency tells.
# Nothing is installed. The folders are removed when every check passed and kept otherwise.
#   cmake -DSOURCE_DIR=<source> -DWORK=<scratch folder> -DVERSION=<version> -DAPP_ID=<id>
#         -DGAMESDIR=<dir> -DPARALLEL=<jobs>
#         -P check_debian.cmake
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
# The package build always carries the font (debian/control's Build-Depends bring it) and so
# installs its licence, whether or not this build found the font.
set(FONT_LICENCE ON)
include(${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake)

mozaro_require(git git git)
mozaro_require(buildpackage dpkg-buildpackage dpkg-dev)
mozaro_require(dpkg_source dpkg-source dpkg-dev)
mozaro_require(dh dh debhelper)
mozaro_require(lintian lintian lintian)
mozaro_require(hardening_check hardening-check devscripts)
mozaro_require(dpkg_deb dpkg-deb dpkg)
mozaro_require(dpkg dpkg dpkg)
mozaro_require(tar tar tar)
find_program(diffoscope diffoscope NO_CACHE)

execute_process(COMMAND ${git} -C "${SOURCE_DIR}" rev-parse --show-toplevel
    RESULT_VARIABLE status OUTPUT_VARIABLE top ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status STREQUAL "0")
    # The test's SKIP_REGULAR_EXPRESSION matches this line: without git's history there is no
    # commit to build.
    message(STATUS "${SOURCE_DIR} is not a git work tree: the Debian package is not built")
    return()
endif()

# The time of the last commit dates the package's files, and the export's: the commit that
# `git stash create` makes of the changes is dated the same, so that it is the same commit, and
# gives the same files, every time.
mozaro_run("git log" OUTPUT epoch COMMAND ${git} -C "${top}" log -1 --format=%ct HEAD)
string(STRIP "${epoch}" epoch)
execute_process(COMMAND ${CMAKE_COMMAND} -E env
        GIT_AUTHOR_DATE=@${epoch} GIT_COMMITTER_DATE=@${epoch}
        GIT_AUTHOR_NAME=mozaro GIT_AUTHOR_EMAIL=dev@mozaro.example
        GIT_COMMITTER_NAME=mozaro GIT_COMMITTER_EMAIL=dev@mozaro.example
        ${git} -C "${top}" stash create "the work tree, for the package test"
    RESULT_VARIABLE status OUTPUT_VARIABLE tree ERROR_VARIABLE err
    OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "git stash create ended with ${status}\n${err}")
endif()
if(tree STREQUAL "")
    set(tree HEAD)
    message(STATUS "Building the committed tree (HEAD)")
else()
    message(STATUS "Building the work tree with its changes not committed (${tree})")
endif()
execute_process(COMMAND ${git} -C "${top}" ls-files --others --exclude-standard --directory
    OUTPUT_VARIABLE untracked)
if(NOT untracked STREQUAL "")
    message(STATUS "Left out, as git does not track them:\n${untracked}")
endif()

mozaro_run("dpkg --print-architecture" OUTPUT arch COMMAND ${dpkg} --print-architecture)
string(STRIP "${arch}" arch)
set(packages mozaro_${VERSION}_${arch}.deb mozaro-dbgsym_${VERSION}_${arch}.deb)

file(REMOVE_RECURSE "${WORK}")
# The second build sits one folder deeper, so that a build path that reached a package would
# change its length too.
set(builds first second/deeper)
set(env_first LC_ALL=C.UTF-8 TZ=UTC)
set(env_second LC_ALL=C TZ=JST-9)
set(umask_first 022)
set(umask_second 002)
foreach(build IN LISTS builds)
    string(REGEX REPLACE "/.*" "" name "${build}")
    set(folder "${WORK}/${build}")
    set(src "${folder}/mozaro-${VERSION}")
    file(MAKE_DIRECTORY "${folder}")
    execute_process(COMMAND ${git} -C "${top}" archive --format=tar "--prefix=mozaro-${VERSION}/"
            ${tree}
        COMMAND ${tar} -x -C "${folder}"
        RESULTS_VARIABLE status ERROR_VARIABLE err)
    if(NOT status STREQUAL "0;0")
        message(FATAL_ERROR "git archive ${tree} | tar -x ended with ${status}\n${err}")
    endif()
    if(name STREQUAL "first")
        # The source package, made before the build adds anything to the tree.
        mozaro_run("dpkg-source -b" COMMAND ${CMAKE_COMMAND} -E chdir "${folder}"
            ${dpkg_source} -b "mozaro-${VERSION}")
    endif()
    message(STATUS "Building the package in ${folder} (${env_${name}}, umask ${umask_${name}})")
    set(log "${folder}/build.log")
    # Flags and options from the calling shell would make the builds differ from Debian's.
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env
            --unset=CFLAGS --unset=CXXFLAGS --unset=CPPFLAGS --unset=LDFLAGS --unset=MAKEFLAGS
            --unset=DEB_BUILD_MAINT_OPTIONS --unset=DEB_CXXFLAGS_APPEND --unset=DEB_LDFLAGS_APPEND
            --unset=LANG --unset=LANGUAGE
            ${env_${name}} SOURCE_DATE_EPOCH=${epoch} DEB_BUILD_OPTIONS=parallel=${PARALLEL}
            sh -c "umask ${umask_${name}} && exec \"$@\" >\"${log}\" 2>&1" sh
            ${buildpackage} -us -uc -b
        WORKING_DIRECTORY "${src}"
        RESULT_VARIABLE status)
    if(NOT status STREQUAL "0")
        file(STRINGS "${log}" lines)
        list(LENGTH lines count)
        math(EXPR from "${count} - 60")
        if(from LESS 0)
            set(from 0)
        endif()
        list(SUBLIST lines ${from} 60 tail)
        list(JOIN tail "\n" tail)
        message(FATAL_ERROR "dpkg-buildpackage ended with ${status} in ${src}; the end of "
            "${log}:\n${tail}")
    endif()
    foreach(package IN LISTS packages)
        if(NOT EXISTS "${folder}/${package}")
            mozaro_fail("dpkg-buildpackage in ${folder} made no ${package}")
        endif()
    endforeach()
endforeach()
set(first "${WORK}/first")
set(second "${WORK}/second/deeper")
mozaro_finish()

# The same commit gives the same bytes.
foreach(package IN LISTS packages)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${first}/${package}"
        "${second}/${package}" RESULT_VARIABLE same)
    if(same STREQUAL "0")
        message(STATUS "${package}: the two builds are byte for byte the same")
        continue()
    endif()
    if(diffoscope)
        execute_process(COMMAND ${diffoscope} --text - "${first}/${package}" "${second}/${package}"
            OUTPUT_VARIABLE difference ERROR_VARIABLE difference)
    else()
        set(difference "(install diffoscope, or diffoscope-minimal, to see how)")
    endif()
    mozaro_fail("the two builds of ${package} differ:\n${difference}")
endforeach()

# Debian's checker: not a single tag. Standards-Version is a field of the source package alone,
# and names the policy of Debian 12 (4.6.2), the oldest release the package is built on; Debian
# 13's lintian knows 4.7.2 and calls 4.6.2 out of date, while Debian 12's would call 4.7.2 newer
# than any it knows. That one remark on the source is let pass.
mozaro_run("lintian" OUTPUT tags
    COMMAND ${lintian} -I --pedantic --suppress-tags out-of-date-standards-version
        "${first}/mozaro_${VERSION}_${arch}.changes" "${first}/mozaro_${VERSION}.dsc")
if(NOT tags STREQUAL "")
    mozaro_fail("lintian -I --pedantic has remarks on the package:\n${tags}")
endif()

# The packaged program, hardened.
set(root "${WORK}/root")
file(MAKE_DIRECTORY "${root}")
mozaro_run("dpkg-deb -x" COMMAND ${dpkg_deb} -x "${first}/mozaro_${VERSION}_${arch}.deb" "${root}")
set(program "${root}/usr/${GAMESDIR}/mozaro")
execute_process(COMMAND ${hardening_check} "${program}" OUTPUT_VARIABLE hardening
    ERROR_VARIABLE hardening)
message(STATUS "hardening-check:\n${hardening}")
set(required "Position Independent Executable" "Stack protected" "Fortify Source functions"
    "Read-only relocations" "Immediate binding")
set(cache "${first}/mozaro-${VERSION}/build-deb/CMakeCache.txt")
file(STRINGS "${cache}" cf_protection REGEX "^MOZARO_CF_PROTECTION:BOOL=ON$")
if(cf_protection)
    list(APPEND required "Control flow integrity")
endif()
foreach(feature IN LISTS required)
    if(NOT hardening MATCHES "\n ${feature}: yes")
        mozaro_fail("hardening-check does not say yes for '${feature}'")
    endif()
endforeach()

# The packaged program's command line, read before any display is looked for: the version and
# the usage on the standard output with status 0, an unknown option refused with status 2.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
    --unset=QT_QPA_PLATFORM "${program}" --version
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "0" OR NOT out STREQUAL "mozaro ${VERSION}\n")
    mozaro_fail("`mozaro --version` ended with ${status} and printed '${out}${err}'")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
    --unset=QT_QPA_PLATFORM "${program}" --help
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "0" OR out STREQUAL "" OR NOT err STREQUAL "")
    mozaro_fail("`mozaro --help` ended with ${status} and printed '${out}' and '${err}'")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
    --unset=QT_QPA_PLATFORM "${program}" --no-such-option
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "2" OR NOT out STREQUAL "")
    mozaro_fail("`mozaro --no-such-option` ended with ${status} and printed '${out}${err}'")
endif()

# What the package holds: the install's files under /usr, Debian's changelog, and the manual
# page and the documents as dh_compress leaves them (compressed where it compresses).
mozaro_run("dpkg-deb -c" OUTPUT listing
    COMMAND ${dpkg_deb} -c "${first}/mozaro_${VERSION}_${arch}.deb")
string(REGEX MATCHALL "\\./[^\n]*[^/\n]\n" entries "${listing}")
set(packaged "")
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\\./(.*)\n$" "\\1" path "${entry}")
    string(REGEX REPLACE "\\.gz$" "" path "${path}")
    list(APPEND packaged "${path}")
endforeach()
list(TRANSFORM MOZARO_EXPECTED_FILES PREPEND "usr/" OUTPUT_VARIABLE expected)
list(APPEND expected usr/share/doc/mozaro/changelog)
mozaro_compare_lists("the packaged files" expected packaged)
# The files of its own that debian/copyright names, as the package holds them (compressed or
# not).
file(READ "${SOURCE_DIR}/debian/copyright" copyright)
string(REGEX MATCHALL "/usr/share/doc/mozaro/[^ \n,;)]*[^ \n,;).]" named "${copyright}")
foreach(path IN LISTS named)
    string(FIND "${listing}" " .${path}\n" at)
    if(at EQUAL -1)
        mozaro_fail("debian/copyright names ${path}, which the package does not hold")
    endif()
endforeach()

# The fields. What the program loads at run time (Qt's platform plugins, Qt's Bulgarian texts)
# no library dependency names; the Wayland plugin is only recommended. Built-Using names the
# source of the font built into the program.
function(mozaro_field var name)
    execute_process(COMMAND ${dpkg_deb} -f "${first}/mozaro_${VERSION}_${arch}.deb" ${name}
        OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REGEX REPLACE " *\\([^)]*\\)" "" value "${value}")
    string(REGEX REPLACE " *[,|] *" ";" value "${value}")
    set(${var} "${value}" PARENT_SCOPE)
endfunction()
mozaro_field(depends Depends)
mozaro_field(recommends Recommends)
mozaro_field(built_using Built-Using)
foreach(check IN ITEMS "depends;qt6-qpa-plugins" "depends;qt6-translations-l10n"
        "recommends;qt6-wayland" "built_using;fonts-liberation")
    list(GET check 0 field)
    list(GET check 1 name)
    if(NOT name IN_LIST ${field})
        mozaro_fail("the package's ${field} does not name ${name}: ${${field}}")
    endif()
endforeach()

mozaro_finish()
file(REMOVE_RECURSE "${WORK}")
