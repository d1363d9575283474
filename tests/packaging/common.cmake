# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers

# Helpers for the packaging checks, which run as `cmake -P` scripts. A check records each fault
# with mozaro_fail() and goes on, so that one run names every fault; mozaro_finish() then fails
# the test if there was any.
cmake_minimum_required(VERSION 3.25)

set(MOZARO_APP_ID ${APP_ID})

# appstream's validator knows the public top-level domains only, so it doubts that an id under
# the reserved "example" domain is reverse-DNS and says so as an info, which --strict would fail.
# That one remark is lowered; every other info still fails the checks.
set(lowered cid-maybe-not-rdns=pedantic)
# The developer is named in a <developer> block, which AppStream 1.0 asks for in place of the
# older <developer_name>. Validators before 1.0 do not know the block yet and call it an unknown
# tag; for them alone that remark is lowered too.
find_program(MOZARO_APPSTREAMCLI appstreamcli)
if(MOZARO_APPSTREAMCLI)
    execute_process(COMMAND ${MOZARO_APPSTREAMCLI} --version OUTPUT_VARIABLE appstream_version)
    if(appstream_version MATCHES "([0-9]+)\\.([0-9]+)" AND CMAKE_MATCH_1 LESS 1)
        string(APPEND lowered ",unknown-tag=pedantic")
    endif()
endif()
# The validator takes one --override, its tags separated by commas.
set(MOZARO_APPSTREAM_STRICT --no-net --strict --override=${lowered})

# mozaro_fail(<text>...) records a fault; the texts are joined as they are.
function(mozaro_fail)
    set(text "")
    math(EXPR last "${ARGC} - 1")
    foreach(i RANGE ${last})
        string(APPEND text "${ARGV${i}}")
    endforeach()
    message(NOTICE "FAIL: ${text}")
    set_property(GLOBAL APPEND PROPERTY mozaro_failures x)
endfunction()

function(mozaro_finish)
    get_property(failures GLOBAL PROPERTY mozaro_failures)
    list(LENGTH failures count)
    if(count GREATER 0)
        message(FATAL_ERROR "${count} packaging fault(s), listed above")
    endif()
endfunction()

# mozaro_require(<var> <program> <package>) sets <var> to the program's path. A missing program
# ends the test as a failure that names the Debian package bringing it: a check that cannot run
# must not pass.
function(mozaro_require var program package)
    # find_program skips the search when its variable holds a value already, as a caller's
    # variable of the same name would.
    set(program_path "${program}-NOTFOUND")
    find_program(program_path NAMES ${program} NO_CACHE)
    if(NOT program_path)
        message(FATAL_ERROR
            "${program} is missing: install the Debian package ${package} "
            "(scripts/setup.sh installs it)")
    endif()
    set(${var} "${program_path}" PARENT_SCOPE)
endfunction()

# mozaro_run(<what> [SILENT | SILENT_ERRORS] [OUTPUT <var>] COMMAND <command>...) runs a command
# and records a fault when it ends with a non-zero status. With SILENT anything it prints is a
# fault too, with SILENT_ERRORS anything on its standard error. OUTPUT receives the standard
# output.
function(mozaro_run what)
    cmake_parse_arguments(PARSE_ARGV 1 run "SILENT;SILENT_ERRORS" "OUTPUT" "COMMAND")
    execute_process(COMMAND ${run_COMMAND}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    list(JOIN run_COMMAND " " command)
    if(NOT status STREQUAL "0")
        mozaro_fail("${what}: `${command}` ended with ${status}\n${out}${err}")
    elseif(run_SILENT AND NOT "${out}${err}" STREQUAL "")
        mozaro_fail("${what}: `${command}` printed\n${out}${err}")
    elseif(run_SILENT_ERRORS AND NOT err STREQUAL "")
        mozaro_fail("${what}: `${command}` printed on its standard error\n${err}")
    endif()
    if(run_OUTPUT)
        set(${run_OUTPUT} "${out}" PARENT_SCOPE)
    endif()
endfunction()

# mozaro_compare_lists(<what> <expected-list-var> <actual-list-var>) records a fault naming the
# missing and the unexpected entries when the two sorted lists differ.
function(mozaro_compare_lists what expected_var actual_var)
    set(expected ${${expected_var}})
    set(actual ${${actual_var}})
    list(SORT expected)
    list(SORT actual)
    if(expected STREQUAL actual)
        return()
    endif()
    set(missing ${expected})
    list(REMOVE_ITEM missing ${actual})
    set(extra ${actual})
    list(REMOVE_ITEM extra ${expected})
    list(JOIN missing "\n    " missing)
    list(JOIN extra "\n    " extra)
    mozaro_fail("${what} differ from the expected list\n  missing:\n    ${missing}\n"
                "  unexpected:\n    ${extra}")
endfunction()
