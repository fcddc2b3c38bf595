# The library's code, compiled once: zevra_objects, and zevra_internal, the static library of the
# same objects through which tests, benchmarks and tools reach the internals. The project's own
# CMakeLists.txt includes this file, and so do the ThreadSanitizer configuration in
# tests/thread_sanitizer and the fuzzers' in tests/fuzz: all build the subsystems from their own
# CMakeLists.txt, kernel groups with their instruction sets, and with the same flags.
#
# ZEVRA_SANITIZE, when not empty, is what -fsanitize= takes (address,undefined; thread): it
# applies to everything the including directory builds from here on, library, tests and tools.
include_guard(DIRECTORY)
include(${CMAKE_CURRENT_LIST_DIR}/kernel_groups.cmake)
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH zevra_root)

# The version of the top-level CMakeLists.txt, which a configuration of its own that builds the
# library (tests/thread_sanitizer, tests/fuzz) reads from that file.
if(NOT PROJECT_NAME STREQUAL "zevra")
    file(READ ${zevra_root}/CMakeLists.txt zevra_top)
    string(REGEX MATCH "project\\(zevra VERSION ([0-9]+)\\.([0-9]+)\\.([0-9]+)" zevra_match "${zevra_top}")
    set(zevra_VERSION_MAJOR ${CMAKE_MATCH_1})
    set(zevra_VERSION_MINOR ${CMAKE_MATCH_2})
    set(zevra_VERSION_PATCH ${CMAKE_MATCH_3})
    string(REGEX MATCH "set\\(ZEVRA_BUILD_NUMBER ([0-9]+)\\)" zevra_match "${zevra_top}")
    set(ZEVRA_BUILD_NUMBER ${CMAKE_MATCH_1})
    string(REGEX MATCH "set\\(ZEVRA_RELEASE_NAME \"([^\"]*)\"\\)" zevra_match "${zevra_top}")
    set(ZEVRA_RELEASE_NAME ${CMAKE_MATCH_1})
    if(zevra_VERSION_PATCH STREQUAL "" OR ZEVRA_BUILD_NUMBER STREQUAL "" OR ZEVRA_RELEASE_NAME STREQUAL "")
        message(FATAL_ERROR "no version found in ${zevra_root}/CMakeLists.txt")
    endif()
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# The results are specified operation by operation: a multiply and an add must never be
# contracted into a fused multiply-add, in any target.
add_compile_options(-ffp-contract=off)

# No object records where it was built: file names in debugging information, in __FILE__ and in
# the compilation folder are relative to the source folder (.) and to the build folder (build),
# so that two builds of one commit in different folders make the same bytes. The build folder is
# given last, the one that gcc and clang both prefer where it lies inside the source folder.
add_compile_options(-ffile-prefix-map=${zevra_root}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)

if(ZEVRA_SANITIZE)
    # The first report ends the program, with a stack of file names and lines (which is all the
    # debugging information it needs: -g1 compiles faster than -g).
    add_compile_options(-fsanitize=${ZEVRA_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
    add_link_options(-fsanitize=${ZEVRA_SANITIZE})
endif()

# Portable code targets baseline x86-64; kernel groups add their instruction sets per source file.
add_library(zevra_objects OBJECT)
target_include_directories(zevra_objects PUBLIC ${zevra_root}/include ${zevra_root})
# Hot loops here are a handful of instructions: starting each on a 32-byte boundary keeps it in
# one fetch window, where an unlucky placement across two can cost a third of the throughput.
target_compile_options(zevra_objects PRIVATE
    -fno-exceptions -fno-rtti -fvisibility=hidden -fvisibility-inlines-hidden -falign-loops=32
    -Wall -Wextra)
set_target_properties(zevra_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
# Windows: the library's code reaches its own variables where they lie, as hidden visibility lets
# it on ELF (base/hidden.h). MinGW-w64's default code model reaches every variable defined in
# another object through a pointer of its own (.refptr), as a variable imported from another DLL
# would need; the library imports none, and zevra.dll is far smaller than the 2 GiB of the small
# model.
if(WIN32)
    target_compile_options(zevra_objects PRIVATE -mcmodel=small)
endif()

# Every subsystem, unless the including configuration names the ones it needs (tests/fuzz).
if(NOT DEFINED ZEVRA_SUBSYSTEMS)
    set(ZEVRA_SUBSYSTEMS library platform cpu strings core math random timing atomic)
endif()
foreach(subsystem IN LISTS ZEVRA_SUBSYSTEMS)
    add_subdirectory(${zevra_root}/${subsystem} ${subsystem})
endforeach()

add_library(zevra_internal STATIC $<TARGET_OBJECTS:zevra_objects>)
target_include_directories(zevra_internal PUBLIC ${zevra_root}/include ${zevra_root})
# The library's objects, and everything linked with them, take zevra.h's functions as plain
# external ones: zevra.dll lists its exports in a .def file (cmake/windows.cmake).
target_compile_definitions(zevra_objects PUBLIC ZEV_STATIC)
target_compile_definitions(zevra_internal PUBLIC ZEV_STATIC)
