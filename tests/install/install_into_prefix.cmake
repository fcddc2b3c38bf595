# SPDX-License-Identifier: BSD-3-Clause
# cmake --install into an empty PREFIX, then the list of what arrived there: exactly the shared
# library with its two links (SHARED), the static library (STATIC), the header, the CMake package,
# zevra.pc, zevra-info, the licence and the README.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
set(expected
    ${BINDIR}/zevra-info
    ${INCLUDEDIR}/zevra.h
    ${LIBDIR}/cmake/zevra/zevraConfig.cmake
    ${LIBDIR}/cmake/zevra/zevraConfigVersion.cmake
    ${LIBDIR}/pkgconfig/zevra.pc
    ${DATAROOTDIR}/doc/zevra/LICENSE
    ${DATAROOTDIR}/doc/zevra/README.md)
# Each library with its export set, whose zevra*Targets-<configuration>.cmake is the only one.
set(export_sets "")
if(SHARED)
    list(APPEND expected ${LIBDIR}/libzevra.so ${LIBDIR}/libzevra.so.${SOVERSION} ${LIBDIR}/libzevra.so.${VERSION})
    list(APPEND export_sets zevraTargets)
endif()
if(STATIC)
    list(APPEND expected ${LIBDIR}/libzevra.a)
    list(APPEND export_sets zevraStaticTargets)
endif()
set(missing "")
foreach(set IN LISTS export_sets)
    file(GLOB targets_files RELATIVE ${PREFIX} ${PREFIX}/${LIBDIR}/cmake/zevra/${set}-*.cmake)
    list(LENGTH targets_files count)
    if(NOT count EQUAL 1)
        list(APPEND missing ${set}-<configuration>.cmake)
    endif()
    list(APPEND expected ${LIBDIR}/cmake/zevra/${set}.cmake ${targets_files})
endforeach()
list(SORT expected)
if(NOT installed STREQUAL expected OR missing)
    string(REPLACE ";" "\n  " installed "${installed}")
    string(REPLACE ";" "\n  " expected "${expected}")
    message(FATAL_ERROR "installed:\n  ${installed}\nexpected (and exactly one of ${missing}):\n  ${expected}")
endif()

# The development link names the SONAME link, which names the file.
if(SHARED)
    foreach(link libzevra.so:libzevra.so.${SOVERSION} libzevra.so.${SOVERSION}:libzevra.so.${VERSION})
        string(REPLACE ":" ";" link ${link})
        list(GET link 0 name)
        list(GET link 1 target)
        if(NOT IS_SYMLINK ${PREFIX}/${LIBDIR}/${name})
            message(FATAL_ERROR "${LIBDIR}/${name} is not a symbolic link")
        endif()
        file(READ_SYMLINK ${PREFIX}/${LIBDIR}/${name} points_to)
        if(NOT points_to STREQUAL target)
            message(FATAL_ERROR "${LIBDIR}/${name} points to ${points_to}, not ${target}")
        endif()
    endforeach()
endif()
string(REPLACE ";" "\n  " installed "${installed}")
message(STATUS "installed into ${PREFIX}:\n  ${installed}")
