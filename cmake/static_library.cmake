# SPDX-License-Identifier: BSD-3-Clause
# libzevra.a: one object (cmake/combine_objects.cmake) made of every object of the library, in
# which only the public functions remain global. The same code as libzevra.so: the same dispatch
# and the same one-jump entry points, filled by zevLibrary_Init.
set(zevra_static_dir ${PROJECT_BINARY_DIR}/static)
# GNU binutils, whatever the compiler: lld cannot dissolve section groups in a relocatable link.
# For Windows, MinGW-w64's, those of the toolchain; its objects are COFF, and what dissolves
# their COMDAT sections is objdump's list of them.
if(WIN32)
    set(zevra_object_format coff)
    set(ZEVRA_GNU_LD ${CMAKE_LINKER})
    set(ZEVRA_GNU_OBJCOPY ${CMAKE_OBJCOPY})
    set(zevra_sections_tool -DOBJDUMP=${CMAKE_OBJDUMP})
else()
    set(zevra_object_format elf)
    find_program(ZEVRA_GNU_LD NAMES ld.bfd)
    find_program(ZEVRA_GNU_OBJCOPY NAMES objcopy)
    find_program(ZEVRA_GNU_READELF NAMES readelf)
    if(NOT ZEVRA_GNU_LD OR NOT ZEVRA_GNU_OBJCOPY OR NOT ZEVRA_GNU_READELF)
        message(FATAL_ERROR "libzevra.a needs GNU binutils: ld.bfd, objcopy and readelf")
    endif()
    set(zevra_sections_tool -DREADELF=${ZEVRA_GNU_READELF})
endif()
# What stays global: the public functions, by name. Not every symbol of default visibility: the
# templates of the C++ library have it too, and an unoptimised build leaves them out of line.
include(${CMAKE_CURRENT_LIST_DIR}/public_functions.cmake)
zevra_public_functions(zevra_exports)
list(JOIN zevra_exports "\n" zevra_exports)
file(CONFIGURE OUTPUT ${zevra_static_dir}/exports.txt CONTENT "${zevra_exports}\n")
file(GENERATE OUTPUT ${zevra_static_dir}/objects.rsp CONTENT "$<JOIN:$<TARGET_OBJECTS:zevra_objects>,\n>\n")
add_custom_command(OUTPUT ${zevra_static_dir}/zevra.o
    COMMAND ${CMAKE_COMMAND} -DFORMAT=${zevra_object_format} -DLINKER=${ZEVRA_GNU_LD} -DOBJCOPY=${ZEVRA_GNU_OBJCOPY} ${zevra_sections_tool}
        -DOBJECTS=${zevra_static_dir}/objects.rsp -DEXPORTS=${zevra_static_dir}/exports.txt
        -DOUTPUT=${zevra_static_dir}/zevra.o
        -P ${PROJECT_SOURCE_DIR}/cmake/combine_objects.cmake
    DEPENDS $<TARGET_OBJECTS:zevra_objects> ${zevra_static_dir}/objects.rsp ${zevra_static_dir}/exports.txt
        ${PROJECT_SOURCE_DIR}/cmake/combine_objects.cmake
    COMMENT "Combining the library's objects into static/zevra.o"
    VERBATIM)
add_library(zevra_static STATIC ${zevra_static_dir}/zevra.o)
add_library(zevra::zevra_static ALIAS zevra_static)
target_include_directories(zevra_static PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
# Its users declare zevra.h's functions as their own, not imported from zevra.dll.
target_compile_definitions(zevra_static INTERFACE ZEV_STATIC)
set_target_properties(zevra_static PROPERTIES OUTPUT_NAME zevra LINKER_LANGUAGE C)
# No time stamps, owners or modes in the archive, whatever the binutils' default (D).
set(CMAKE_C_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_C_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_C_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
