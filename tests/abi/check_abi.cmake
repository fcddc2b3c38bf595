# SPDX-License-Identifier: BSD-3-Clause
# cmake -DABIDW= -DABIDIFF= -DBASELINE=<folder> -DWORK=<folder> -DFILES=<binary>:<name>;... [-DWRITE=ON]
#     -P check_abi.cmake
# Each binary described by abidw, then compared by abidiff with the description of the same
# name in BASELINE; with WRITE, the descriptions are written into BASELINE instead. No path of
# the machine goes into a description.
#
# abidiff's exit status is a set of bits: 1 an error, 2 a usage error, 4 a change of the
# interface, 8 a change that breaks programs built against the baseline. Functions, variables
# and enumerators added are no change here (--no-added-syms; an enumerator added is one of
# abidiff's harmless changes); everything else it reports is.
cmake_minimum_required(VERSION 3.25)
if(NOT ABIDW OR (NOT WRITE AND NOT ABIDIFF))
    message(FATAL_ERROR "abidw and abidiff were not found (Debian package abigail-tools)")
endif()

set(failed "")
foreach(file IN LISTS FILES)
    string(REGEX MATCH "^(.*):([^:]*)$" pair "${file}")
    set(binary ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    execute_process(COMMAND ${ABIDW} --no-corpus-path --no-comp-dir-path --no-show-locs
            --out-file ${WORK}/${name} ${binary}
        RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "abidw ${binary} failed (${status}):\n${errors}")
    endif()
    if(WRITE)
        file(COPY_FILE ${WORK}/${name} ${BASELINE}/${name})
        message(STATUS "wrote ${BASELINE}/${name}")
        continue()
    endif()
    execute_process(COMMAND ${ABIDIFF} --no-added-syms ${BASELINE}/${name} ${WORK}/${name}
        RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
    if(status EQUAL 0)
        message(STATUS "${name}: no change")
    else()
        math(EXPR breaks "${status} & 8")
        if(breaks)
            set(breaks " (incompatible)")
        else()
            set(breaks "")
        endif()
        message("${name}: abidiff exit status ${status}${breaks}\n${report}")
        list(APPEND failed ${name})
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "the binary interface differs from library/abi: ${failed}")
endif()
