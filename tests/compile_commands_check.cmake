# SPDX-License-Identifier: BSD-3-Clause
# cmake -DCOMMANDS=<compile_commands.json> -DSOURCE=<source folder> -P compile_commands_check.cmake
#
# Every compilation of the build, as CMake wrote its command, has -ffp-contract=off: a result
# depends on it wherever a multiply meets an add, in the library, in a kernel, in the twin that
# stands in for a kernel, and in the test or tool that computes what a kernel must give. The
# kinds of object listed below must be among them, so that the check cannot pass on a build that
# compiled none of them.
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS ${COMMANDS})
    message(FATAL_ERROR "${COMMANDS} is missing: the generator writes no compilation database")
endif()
file(READ ${COMMANDS} database)
string(JSON count LENGTH "${database}")
set(kinds
    "library/entry_points\\.cpp$"        # the library's portable code
    "core/nehalem/elementwise_sse4_1\\.cpp$" # a kernel, with its instruction sets
    "fma3_twins/.*bulldozer/.*\\.cpp$"    # an FMA3 twin of a Bulldozer kernel
    "tests/lanes/avx2\\.cpp$"             # a lanes object of the tests
    "tests/math_kernels_test\\.cpp$"      # a test
    "tests/c/header_program\\.c$"         # C
    "tools/zevra-info\\.cpp$")            # a tool
set(found "")
set(without "")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    string(JSON file GET "${database}" ${index} file)
    string(JSON command ERROR_VARIABLE no_command GET "${database}" ${index} command)
    if(no_command)
        string(JSON command GET "${database}" ${index} arguments)
    endif()
    if(NOT command MATCHES "(^|[ \";])-ffp-contract=off([ \";]|$)")
        # The object, whose folder names its target; else the source.
        if(command MATCHES " -o ([^ ]+)")
            list(APPEND without ${CMAKE_MATCH_1})
        else()
            file(RELATIVE_PATH name ${SOURCE} ${file})
            list(APPEND without ${name})
        endif()
    endif()
    foreach(kind IN LISTS kinds)
        if(file MATCHES "${kind}")
            list(APPEND found "${kind}")
        endif()
    endforeach()
endforeach()
set(missing "")
foreach(kind IN LISTS kinds)
    if(NOT kind IN_LIST found)
        list(APPEND missing "${kind}")
    endif()
endforeach()
if(missing)
    list(JOIN missing "\n  " missing)
    message(FATAL_ERROR "no compilation of these in ${COMMANDS}:\n  ${missing}")
endif()
if(without)
    list(LENGTH without failures)
    list(JOIN without "\n  " without)
    message(FATAL_ERROR "${failures} of ${count} compilations without -ffp-contract=off:\n  ${without}")
endif()
message(STATUS "all ${count} compilations with -ffp-contract=off")
