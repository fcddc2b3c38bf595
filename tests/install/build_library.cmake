# SPDX-License-Identifier: BSD-3-Clause
# cmake -DSOURCE= -DBUILD= -DGENERATOR= [-DMAKE_PROGRAM= -DC_COMPILER= -DCXX_COMPILER= -DOPTIONS=a;b]
#     -P build_library.cmake
# A build of the library alone (no tests) in an empty folder BUILD, with the options given.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${BUILD})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G ${GENERATOR}
        -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
        -DBUILD_TESTING=OFF ${OPTIONS}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring ${SOURCE} in ${BUILD} failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "building ${BUILD} failed: ${status}")
endif()
