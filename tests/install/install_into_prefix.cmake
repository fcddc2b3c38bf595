# cmake --install into an empty PREFIX, then the list of what arrived there: exactly the library
# with its two links, the header, the CMake package, zevra.pc and zevra-info.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
file(GLOB targets_files RELATIVE ${PREFIX} ${PREFIX}/${LIBDIR}/cmake/zevra/zevraTargets-*.cmake)
set(expected
    ${BINDIR}/zevra-info
    ${INCLUDEDIR}/zevra.h
    ${LIBDIR}/cmake/zevra/zevraConfig.cmake
    ${LIBDIR}/cmake/zevra/zevraConfigVersion.cmake
    ${LIBDIR}/cmake/zevra/zevraTargets.cmake
    ${targets_files}
    ${LIBDIR}/libzevra.so
    ${LIBDIR}/libzevra.so.${SOVERSION}
    ${LIBDIR}/libzevra.so.${VERSION}
    ${LIBDIR}/pkgconfig/zevra.pc)
list(SORT expected)
if(NOT installed STREQUAL expected OR NOT targets_files)
    string(REPLACE ";" "\n  " installed "${installed}")
    string(REPLACE ";" "\n  " expected "${expected}")
    message(FATAL_ERROR "installed:\n  ${installed}\nexpected (one zevraTargets-<configuration>.cmake):\n  ${expected}")
endif()

# The development link names the SONAME link, which names the file.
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
string(REPLACE ";" "\n  " installed "${installed}")
message(STATUS "installed into ${PREFIX}:\n  ${installed}")
