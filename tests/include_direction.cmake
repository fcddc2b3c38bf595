# The direction of includes: library/ (the export list, the dispatch tables, selection, slots, entry
# points, initialisation) sits on top and may include anything; no subsystem below it includes
# library/, and base/ includes nothing of the project but base/ and the public header.
#
#     cmake -DROOT=<source tree> -P include_direction.cmake
cmake_minimum_required(VERSION 3.25)

set(subsystems base cpu strings core math random timing atomic simd)
set(violations "")
foreach(subsystem IN LISTS subsystems)
    file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${subsystem}/*.h ${ROOT}/${subsystem}/*.cpp)
    foreach(source IN LISTS sources)
        file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
            if(included MATCHES "^library/")
                list(APPEND violations "${source} includes ${included}")
            elseif(subsystem STREQUAL "base" AND NOT included MATCHES "^(base/|zevra\\.h$)")
                list(APPEND violations "${source} includes ${included}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n    " text)
    message(FATAL_ERROR "includes against the direction of the layers:\n    ${text}")
endif()
message(STATUS "no subsystem includes library/")
