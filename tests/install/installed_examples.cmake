# SPDX-License-Identifier: BSD-3-Clause
# Every program of examples/ built against the installed package in PREFIX, once with CMake's
# find_package and once with the compiler and pkg-config alone, then run; each run must print
# what the program computes. The libraries installed, SHARED and STATIC, say how: with both, the
# examples are built once with each.
#
# For Windows (TOOLCHAIN, the toolchain file of the build, and EMULATOR, the command that runs its
# programs here, and OBJDUMP): with find_package alone, zevra.dll copied beside the programs as
# Windows looks for it there.
cmake_minimum_required(VERSION 3.25)
set(c_examples exp_array dot_product processor random_floats)
set(examples ${c_examples} saxpy)
set(warnings -Wall -Wextra -Werror)

include(${CMAKE_CURRENT_LIST_DIR}/run_examples.cmake)

# find_package(zevra) through CMAKE_PREFIX_PATH, as a user's project would, the examples linked
# with the imported target given.
function(build_with_cmake way target)
    # A cross-build finds packages under its target's root only: it is told where the package is.
    set(cross "")
    if(TOOLCHAIN)
        set(cross -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -Dzevra_DIR:PATH=${PREFIX}/${LIBDIR}/cmake/zevra)
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${EXAMPLES} -B ${WORK}/${way} -G ${GENERATOR}
            -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
            "-DCMAKE_C_FLAGS=${flags}" "-DCMAKE_CXX_FLAGS=${flags}" -DCMAKE_PREFIX_PATH=${PREFIX}
            -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
            -DZEVRA_LIBRARY=${target} ${cross}
        RESULT_VARIABLE status)
    check("${status}" "configuring the examples with find_package(zevra), ${target}")
    file(STRINGS ${WORK}/${way}/CMakeCache.txt found REGEX "^zevra_DIR:")
    if(NOT found STREQUAL "zevra_DIR:PATH=${PREFIX}/${LIBDIR}/cmake/zevra")
        message(FATAL_ERROR "find_package(zevra) found another package: ${found}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/${way} RESULT_VARIABLE status)
    check("${status}" "building the examples with find_package(zevra), ${target}")
    if(TOOLCHAIN AND SHARED)
        file(COPY ${PREFIX}/${BINDIR}/zevra.dll DESTINATION ${WORK}/${way})
    endif()
    foreach(example IN LISTS examples)
        if(NOT SHARED OR target MATCHES "_static$")
            check_static(${WORK}/${way}/${example} ${way})
        endif()
        run_example(${WORK}/${way}/${example} ${way})
    endforeach()
endfunction()

# pkg-config, with the compiler called directly as in a Makefile: its options (--static for the
# libraries a static link needs), then the link's own options.
function(build_with_pkg_config way options)
    set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
    foreach(query cflags libs variable=libdir modversion)
        string(REGEX REPLACE ".*=" "" answer ${query})
        execute_process(COMMAND ${PKG_CONFIG} ${options} --${query} zevra RESULT_VARIABLE status
            OUTPUT_VARIABLE ${answer} OUTPUT_STRIP_TRAILING_WHITESPACE)
        check("${status}" "pkg-config ${options} --${query} zevra")
    endforeach()
    if(NOT modversion STREQUAL VERSION)
        message(FATAL_ERROR "pkg-config reports zevra ${modversion}")
    endif()
    separate_arguments(cflags UNIX_COMMAND "${cflags}")
    separate_arguments(libs UNIX_COMMAND "${libs}")
    # What the link adds: the run path to libzevra.so where a program links it.
    set(link ${ARGN})
    if(SHARED AND options STREQUAL "")
        set(link -Wl,-rpath,${libdir})
    endif()
    file(MAKE_DIRECTORY ${WORK}/${way})
    foreach(example IN LISTS examples)
        if(example IN_LIST c_examples)
            set(compile ${C_COMPILER} -std=c99 -pedantic ${warnings} ${EXAMPLES}/${example}.c)
        else()
            set(compile ${CXX_COMPILER} ${warnings} ${EXAMPLES}/${example}.cpp)
        endif()
        execute_process(COMMAND ${compile} ${cflags} -o ${WORK}/${way}/${example} ${libs} ${link}
            RESULT_VARIABLE status)
        check("${status}" "compiling ${example} with pkg-config ${options}")
        if(NOT SHARED OR options STREQUAL "--static")
            check_static(${WORK}/${way}/${example} ${way})
        endif()
        run_example(${WORK}/${way}/${example} ${way})
    endforeach()
endfunction()

file(REMOVE_RECURSE ${WORK})
string(JOIN " " flags ${warnings})
set(suffix "")
if(TOOLCHAIN)
    set(suffix .exe)
    build_with_cmake(cmake zevra::zevra)
    if(STATIC)
        build_with_cmake(cmake-static zevra::zevra_static)
    endif()
else()
    if(NOT PKG_CONFIG)
        message(FATAL_ERROR "pkg-config was not found (Debian package pkgconf)")
    endif()
    if(SHARED)
        build_with_cmake(cmake zevra::zevra)
        build_with_pkg_config(pkg-config "")
        # Beside libzevra.so, libzevra.a is chosen by its own target, or by a static link.
        if(STATIC)
            build_with_cmake(cmake-static zevra::zevra_static)
            build_with_pkg_config(pkg-config-static --static -static)
        endif()
    else()
        # Alone, libzevra.a is what zevra::zevra and -lzevra find.
        build_with_cmake(cmake zevra::zevra)
        build_with_pkg_config(pkg-config "")
    endif()
endif()

# The installed zevra-info runs on its own.
execute_process(COMMAND ${EMULATOR} ${PREFIX}/${BINDIR}/zevra-info${suffix} --json RESULT_VARIABLE status OUTPUT_VARIABLE json)
check("${status}" "${PREFIX}/${BINDIR}/zevra-info${suffix} --json")
string(JSON version GET "${json}" version)
if(NOT version STREQUAL VERSION)
    message(FATAL_ERROR "the installed zevra-info reports version ${version}")
endif()
