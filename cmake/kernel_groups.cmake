# SPDX-License-Identifier: BSD-3-Clause
# zevra_kernel_group(FLAGS <instruction-set flags...> SOURCES <files...>)
#
# Adds kernels to the library. Only these files are compiled with the instruction sets given;
# everything else stays baseline x86-64, so that the library loads and runs the portable code on
# any x86-64 processor.
# The instruction sets of the AVX-512 rows and of the files that test their lanes: the F, CD, DQ,
# BW and VL subsets, which every processor with AVX-512 since Skylake's servers has. GCC 12's own
# AVX-512 intrinsics pass an "undefined" register (a variable initialised from itself) to their
# builtins, and GCC then warns that it is used uninitialised where it inlines them (GCC bug
# 105593, mended in GCC 13); no lane of it is ever read.
set(ZEVRA_AVX512_FLAGS -mavx512f -mavx512cd -mavx512dq -mavx512bw -mavx512vl
    $<$<CXX_COMPILER_ID:GNU>:-Wno-uninitialized> $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)

function(zevra_kernel_group)
    cmake_parse_arguments(PARSE_ARGV 0 group "" "" "FLAGS;SOURCES")
    target_sources(zevra_objects PRIVATE ${group_SOURCES})
    set_source_files_properties(${group_SOURCES} TARGET_DIRECTORY zevra_objects
        PROPERTIES COMPILE_OPTIONS "${group_FLAGS}")
endfunction()

# zevra_bulldozer_kernels([TARGET <target>] SOURCES <files...>)
#
# Adds the Bulldozer kernels: the files are compiled into <target> (the library by default) with
# -mavx -mfma4, and a second time into the FMA3 twins that zevra_fma3_twins() makes for the tests
# and the benchmarks.
#
# No processor made today executes FMA4, so a Bulldozer kernel cannot run where it is built and
# tested. Its twin is the same source compiled with -mavx -mfma and ZEVRA_FMA3_TWIN defined: the
# fused step of the lanes (simd/avx_fma.h) is then FMA3's VFMADD, which computes a * b + c with a
# single rounding exactly like FMA4's VFMADDPD, so the twin gives the kernel's bits. The twin's
# code lands in zevra::bulldozer_fma3 under the kernels' own names (simd/avx_fma.h names the
# namespace, ZEVRA_BULLDOZER_NAMESPACE, after ZEVRA_FMA3_TWIN), beside the real kernels in
# zevra::bulldozer. The twins are never installed and never linked into libzevra.so.
function(zevra_bulldozer_kernels)
    cmake_parse_arguments(PARSE_ARGV 0 group "" "TARGET" "SOURCES")
    if(NOT group_TARGET)
        set(group_TARGET zevra_objects)
    endif()
    target_sources(${group_TARGET} PRIVATE ${group_SOURCES})
    set_source_files_properties(${group_SOURCES} TARGET_DIRECTORY ${group_TARGET}
        PROPERTIES COMPILE_OPTIONS "-mavx;-mfma4;-fno-tree-vectorize")
    foreach(source IN LISTS group_SOURCES)
        cmake_path(ABSOLUTE_PATH source OUTPUT_VARIABLE absolute)
        set_property(GLOBAL APPEND PROPERTY ZEVRA_FMA3_TWIN_SOURCES ${absolute})
        if(group_TARGET STREQUAL zevra_objects)
            set_property(GLOBAL APPEND PROPERTY ZEVRA_LIBRARY_FMA3_TWIN_SOURCES ${absolute})
        endif()
    endforeach()
endfunction()

# zevra_fma3_twins(<target> [LIBRARY_ONLY | WITHOUT_LIBRARY])
#
# The object library of the FMA3 twins of every file given to zevra_bulldozer_kernels so far;
# with LIBRARY_ONLY of those of the library alone (zevra_kernel_twins, for the benchmarks and the
# other programs without Bulldozer files of their own); with WITHOUT_LIBRARY of all but those, for
# a program that links zevra_kernel_twins beside them (the tests), so that no twin is compiled
# twice. Each twin is a generated file that includes its source, so that it has compile options
# of its own.
function(zevra_fma3_twins target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "LIBRARY_ONLY;WITHOUT_LIBRARY" "" "")
    get_property(library_sources GLOBAL PROPERTY ZEVRA_LIBRARY_FMA3_TWIN_SOURCES)
    if(arg_LIBRARY_ONLY)
        set(sources ${library_sources})
    else()
        get_property(sources GLOBAL PROPERTY ZEVRA_FMA3_TWIN_SOURCES)
        if(arg_WITHOUT_LIBRARY AND library_sources)
            list(REMOVE_ITEM sources ${library_sources})
        endif()
    endif()
    set(twins)
    foreach(source IN LISTS sources)
        file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
        set(twin ${CMAKE_CURRENT_BINARY_DIR}/fma3_twins/${name})
        file(CONFIGURE OUTPUT ${twin} CONTENT "// The FMA3 twin of ${name} (see zevra_bulldozer_kernels).\n#include \"${source}\"\n")
        list(APPEND twins ${twin})
    endforeach()
    if(NOT twins) # a configuration without Bulldozer kernels: an object library without objects
        set(twins ${CMAKE_CURRENT_BINARY_DIR}/fma3_twins/none.cpp)
        file(CONFIGURE OUTPUT ${twins} CONTENT "// No Bulldozer kernels to twin.\n")
    endif()
    add_library(${target} OBJECT ${twins})
    target_link_libraries(${target} PRIVATE zevra_flags)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:zevra_objects,COMPILE_OPTIONS>
        -mavx -mfma -fno-tree-vectorize)
    target_compile_definitions(${target} PRIVATE ZEVRA_FMA3_TWIN)
endfunction()
