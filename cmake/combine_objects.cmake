# SPDX-License-Identifier: BSD-3-Clause
# cmake -DFORMAT=elf|coff -DLINKER= -DOBJCOPY= -DREADELF=|-DOBJDUMP= -DOBJECTS=<response file>
#     -DEXPORTS=<names, one a line> -DOUTPUT=<object> -P combine_objects.cmake
#
# The one object of libzevra.a. `ld -r` joins every object of the library into one, resolving
# the references between them; then every symbol but the public functions (EXPORTS) is made
# local, so that a program that links the archive sees the public functions and nothing else: no
# internal name can collide with one of its own, and none of its definitions can take the place
# of one of ours.
#
# --force-group-allocation dissolves the section groups of inline functions and templates. Left
# in place, a group would still be merged by its name with a program's group of the same name,
# whatever the binding of its symbol: the linker keeps one of the two, so that a program's copy
# of an inline function, compiled for other instruction sets, would replace the library's (or
# the other way round), or the link would fail on a reference into the group it dropped.
cmake_minimum_required(VERSION 3.25)

# rows_of(<variable> <command...>): the command's output, a list of its lines; stops at a failure.
function(rows_of variable)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "${command} failed (${status}):\n${errors}")
    endif()
    string(REGEX MATCHALL "[^\n]+" rows "${output}")
    set(${variable} "${rows}" PARENT_SCOPE)
endfunction()

function(run)
    rows_of(ignored ${ARGN})
endfunction()

# COFF objects (Windows) have COMDAT sections in place of groups, one for each inline function and
# template, which `ld -r` keeps: objcopy makes them plain sections, whose symbols it can then make
# local, so that the linker merges none of them with a program's. objdump -h prints a section's
# number and name on one line, its flags on the next.
if(FORMAT STREQUAL "coff")
    run(${LINKER} -r -o ${OUTPUT}.joined @${OBJECTS})
    rows_of(rows ${OBJDUMP} -h ${OUTPUT}.joined)
    set(plain "")
    set(section "")
    foreach(row IN LISTS rows)
        if(row MATCHES "^ *[0-9]+ ([^ ]+) ")
            set(section ${CMAKE_MATCH_1})
        elseif(section AND row MATCHES "LINK_ONCE")
            string(REGEX REPLACE "LINK_ONCE.*" "" row "${row}")
            set(flags alloc)
            foreach(flag CONTENTS LOAD READONLY CODE DATA)
                if(row MATCHES "${flag}")
                    string(TOLOWER ${flag} flag)
                    list(APPEND flags ${flag})
                endif()
            endforeach()
            list(JOIN flags "," flags)
            list(APPEND plain --set-section-flags=${section}=${flags})
            set(section "")
        endif()
    endforeach()
    run(${OBJCOPY} ${plain} --keep-global-symbols=${EXPORTS} ${OUTPUT}.joined ${OUTPUT})
    file(REMOVE ${OUTPUT}.joined)
    return()
endif()

run(${LINKER} -r --force-group-allocation -o ${OUTPUT}.joined @${OBJECTS})

# Symbols the compiler made unique (g++'s inline variables) objcopy makes local only once they
# are merely weak. readelf -sW: Num: Value Size Type Bind Vis Ndx Name.
rows_of(rows ${READELF} -sW ${OUTPUT}.joined)
set(unique "")
foreach(row IN LISTS rows)
    if(row MATCHES "^ *[0-9]+: [0-9a-f]+ +[0-9]+ +[A-Z_]+ +UNIQUE +[A-Z]+ +[0-9]+ +([^ ]+)$")
        string(APPEND unique "${CMAKE_MATCH_1}\n")
    endif()
endforeach()
if(NOT unique STREQUAL "")
    file(WRITE ${OUTPUT}.unique "${unique}")
    run(${OBJCOPY} --weaken-symbols=${OUTPUT}.unique ${OUTPUT}.joined)
endif()
run(${OBJCOPY} --keep-global-symbols=${EXPORTS} ${OUTPUT}.joined ${OUTPUT})
file(REMOVE ${OUTPUT}.joined)
