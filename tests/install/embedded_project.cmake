# SPDX-License-Identifier: BSD-3-Clause
# cmake -DSOURCE= -DWORK= -DHOW=add_subdirectory|FetchContent -DLIBRARIES=both|shared|static
#     -DGENERATOR= [-DMAKE_PROGRAM= -DC_COMPILER= -DCXX_COMPILER= -DFLAGS=] -DVERSION=
#     -P embedded_project.cmake
# The project in embedded/, which adds zevra's sources in SOURCE by HOW, configured and built in
# an empty folder WORK, then its programs run: each must print what it computes, and those linked
# with libzevra.a (all of them where LIBRARIES is static) must not need libzevra.so.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/run_examples.cmake)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/embedded -B ${WORK} -G ${GENERATOR}
        -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
        "-DCMAKE_C_FLAGS=${FLAGS}" "-DCMAKE_CXX_FLAGS=${FLAGS}" -DCMAKE_BUILD_TYPE=Debug
        -DZEVRA_SOURCE=${SOURCE} -DHOW=${HOW} -DZEVRA_LIBRARIES=${LIBRARIES}
    RESULT_VARIABLE status)
check("${status}" "configuring a project that adds zevra with ${HOW}")
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} RESULT_VARIABLE status)
check("${status}" "building a project that adds zevra with ${HOW}")

# zevra::zevra always; zevra::zevra_static unless only libzevra.so was built.
set(libraries zevra)
if(NOT LIBRARIES STREQUAL "shared")
    list(APPEND libraries zevra_static)
endif()
foreach(library IN LISTS libraries)
    foreach(example exp_array saxpy)
        if(library STREQUAL "zevra_static" OR LIBRARIES STREQUAL "static")
            check_static(${WORK}/${library}/${example} "${HOW}, ${library}")
        endif()
        run_example(${WORK}/${library}/${example} "${HOW}, ${library}")
    endforeach()
endforeach()
