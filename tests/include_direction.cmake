# SPDX-License-Identifier: BSD-3-Clause
# The direction of includes: which folder's files may include headers of which folders. library/
# sits on top of the library's subsystems; base/ is what all of them share and includes nothing of
# the project but itself and the public header; platform/ is what the library asks of the
# operating system, and includes nothing of the project but the public header; measure/ is the
# measuring code that the tests, the benchmarks, zevra-speed and zevra-accuracy share (its plain
# loops are made from the loops of core/), and nothing of the library includes it, nor any of
# them. The benchmarks and the tools include nothing of each other, and the tests check the
# pieces of the tools that write the documents' tables and pictures.
# "zevra.h" counts as include/. Every folder of the tree with C or C++ files needs its row (build
# folders, build*/ or any folder holding a CMakeCache.txt, aside).
#
#     cmake -DROOT=<source tree> -P include_direction.cmake
cmake_minimum_required(VERSION 3.25)

#   folder       may include
set(rows
    "include     include"
    "base        base include"
    "simd        base simd"
    "platform    platform include"
    "cpu         base platform cpu include"
    "strings     base cpu strings include"
    "timing      base platform cpu timing include"
    "atomic      base atomic include"
    "core        base simd core include"
    "math        base simd math include"
    "random      base random include"
    "library     base simd cpu strings timing atomic core math random library include"
    "measure     base cpu core math library measure include"
    "tools       base cpu core math library measure tools include"
    "bench       base timing library measure bench include"
    "tests       base simd platform cpu strings timing atomic core math random library measure tools tests include"
    "examples    include"
    "python      python base library math include")

set(folders "")
foreach(row IN LISTS rows)
    string(REGEX REPLACE "[ ]+" ";" row "${row}")
    list(POP_FRONT row folder)
    list(APPEND folders ${folder})
    set(allowed_${folder} ${row})
endforeach()

set(violations "")
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
foreach(entry IN LISTS entries)
    if(NOT IS_DIRECTORY ${ROOT}/${entry} OR entry MATCHES "^(build|\\.)" OR EXISTS ${ROOT}/${entry}/CMakeCache.txt)
        continue()
    endif()
    file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${entry}/*.h ${ROOT}/${entry}/*.c ${ROOT}/${entry}/*.cpp)
    if(NOT sources)
        continue()
    endif()
    if(NOT entry IN_LIST folders)
        list(APPEND violations "${entry}/ has no row in the table of include directions")
        continue()
    endif()
    foreach(source IN LISTS sources)
        file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
            if(included STREQUAL "zevra.h")
                set(target include)
            elseif(included MATCHES "^([^/]+)/")
                set(target ${CMAKE_MATCH_1})
            else()
                list(APPEND violations "${source} includes ${included}, which names no folder")
                continue()
            endif()
            if(NOT target IN_LIST allowed_${entry})
                list(APPEND violations "${source} includes ${included}: ${entry}/ may not include ${target}/")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n    " text)
    message(FATAL_ERROR "includes against the direction of the layers:\n    ${text}")
endif()
message(STATUS "every folder includes only what its row allows")
