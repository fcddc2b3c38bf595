# SPDX-License-Identifier: BSD-3-Clause
# cmake -DSOURCE= -DWORK= -DGENERATOR= [-DMAKE_PROGRAM= -DC_COMPILER= -DCXX_COMPILER= -DOPTIONS=a;b]
#     -P reproducible_build.cmake
# The sources copied into two folders of different names and depths, each built in a build folder
# of its own (with debugging information, as distributions build), then libzevra.so and
# libzevra.a compared byte for byte: no path and no time may enter either.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(trees one/zevra two/elsewhere/zevra-sources)
set(libraries libzevra.so libzevra.a)
foreach(tree IN LISTS trees)
    # Everything but the repository and build folders (build*, or any with a CMakeCache.txt).
    file(GLOB entries LIST_DIRECTORIES true RELATIVE ${SOURCE} ${SOURCE}/* ${SOURCE}/.[!.]*)
    file(MAKE_DIRECTORY ${WORK}/${tree})
    foreach(entry IN LISTS entries)
        if(NOT entry MATCHES "^(\\.git|build.*)$" AND NOT EXISTS ${SOURCE}/${entry}/CMakeCache.txt)
            file(COPY ${SOURCE}/${entry} DESTINATION ${WORK}/${tree})
        endif()
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${WORK}/${tree} -DBUILD=${WORK}/${tree}-build
            -DGENERATOR=${GENERATOR} -DMAKE_PROGRAM=${MAKE_PROGRAM} -DC_COMPILER=${C_COMPILER} -DCXX_COMPILER=${CXX_COMPILER}
            "-DOPTIONS=-DCMAKE_BUILD_TYPE=RelWithDebInfo;${OPTIONS}"
            -P ${CMAKE_CURRENT_LIST_DIR}/build_library.cmake
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "building ${WORK}/${tree} failed")
    endif()
endforeach()

list(GET trees 0 first)
list(GET trees 1 second)
set(different "")
foreach(library IN LISTS libraries)
    file(REAL_PATH ${WORK}/${first}-build/${library} one)
    file(REAL_PATH ${WORK}/${second}-build/${library} two)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${one} ${two} RESULT_VARIABLE status)
    if(status EQUAL 0)
        message(STATUS "${library}: the same bytes")
        continue()
    endif()
    list(APPEND different ${library})
    # Where a folder's name went in, it is among the strings.
    foreach(file ${one} ${two})
        execute_process(COMMAND strings -a ${file} OUTPUT_VARIABLE text)
        string(REGEX MATCHALL "[^\n]*(zevra-sources|one/zevra|-build)[^\n]*" leaks "${text}")
        list(REMOVE_DUPLICATES leaks)
        list(JOIN leaks "\n  " leaks)
        message("${file} differs; strings that name its folders:\n  ${leaks}")
    endforeach()
endforeach()
if(different)
    message(FATAL_ERROR "two builds of the same sources in different folders differ: ${different}")
endif()
