# SPDX-License-Identifier: BSD-3-Clause
# The library's code, compiled once: zevra_objects, linked into libzevra.so and combined into
# libzevra.a; zevra_flags, what every object of this project is compiled with; and, where zevra
# is the top-level project, zevra_internal, the static library of the same objects through which
# tests, benchmarks and tools reach the internals.
include(${CMAKE_CURRENT_LIST_DIR}/kernel_groups.cmake)
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH zevra_root)

# zevra_flags: the compile options that every target of this project links, the library's
# objects and kernels, the FMA3 twins, the tests, tools and benchmarks. It is never exported:
# a program that uses zevra needs none of it.
add_library(zevra_flags INTERFACE)
target_compile_features(zevra_flags INTERFACE cxx_std_20)
# The results are specified operation by operation: a multiply and an add must never be
# contracted into a fused multiply-add, in any target (the test EveryObjectIsCompiledWithoutContraction
# reads every compilation of the build for it).
target_compile_options(zevra_flags INTERFACE -ffp-contract=off)
# No object records where it was built: file names in debugging information, in __FILE__ and in
# the compilation folder are relative to the source folder (.) and to the build folder (build),
# so that two builds of one commit in different folders make the same bytes. The build folder is
# given last, the one that gcc and clang both prefer where it lies inside the source folder.
target_compile_options(zevra_flags INTERFACE -ffile-prefix-map=${zevra_root}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
# ZEVRA_SANITIZE, when not empty, is what -fsanitize= takes (address,undefined; thread): every
# object and every link of the project gets it. The first report ends the program, with a stack
# of file names and lines (which is all the debugging information it needs: -g1 compiles faster
# than -g).
if(ZEVRA_SANITIZE)
    target_compile_options(zevra_flags INTERFACE
        -fsanitize=${ZEVRA_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
    target_link_options(zevra_flags INTERFACE -fsanitize=${ZEVRA_SANITIZE})
endif()
# The fuzzers' build: everything compiled with the coverage that steers libFuzzer, so that what
# an input makes the library do guides the next input.
if(ZEVRA_FUZZERS)
    target_compile_options(zevra_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Portable code targets baseline x86-64; kernel groups add their instruction sets per source file.
add_library(zevra_objects OBJECT)
target_include_directories(zevra_objects PUBLIC ${zevra_root}/include ${zevra_root})
target_link_libraries(zevra_objects PRIVATE zevra_flags)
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

foreach(subsystem IN ITEMS library platform cpu strings core math random timing atomic)
    add_subdirectory(${zevra_root}/${subsystem} ${subsystem})
endforeach()
# The library's objects, and everything linked with them, take zevra.h's functions as plain
# external ones: zevra.dll lists its exports in a .def file (cmake/windows.cmake).
target_compile_definitions(zevra_objects PUBLIC ZEV_STATIC)

if(PROJECT_IS_TOP_LEVEL)
    add_library(zevra_internal STATIC $<TARGET_OBJECTS:zevra_objects>)
    target_include_directories(zevra_internal PUBLIC ${zevra_root}/include ${zevra_root})
    target_link_libraries(zevra_internal PUBLIC zevra_flags)
    target_compile_definitions(zevra_internal PUBLIC ZEV_STATIC)
endif()
