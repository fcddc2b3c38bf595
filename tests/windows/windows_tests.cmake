# SPDX-License-Identifier: BSD-3-Clause
# The Windows suite, label windows (`ctest -L windows`), included by ../CMakeLists.txt: the test programs of every system
# (../CMakeLists.txt) built for Windows, the tests of the Windows platform, the digest of the
# computational exports through zevra.dll, the calling convention of every implementation, the
# header as C programs see it, and the checks of zevra.dll's image that binutils make on the
# build machine. A build from Linux runs the programs under Wine (cmake/mingw-w64-x86_64.cmake).
#
# Not built for Windows, since what they test is Linux's alone (their checks of zevra.dll are
# here): the ELF image, its symbol versions and load-time behaviour (library_binary_test.cpp, the
# ABI baseline of tests/abi), the code in the ELF objects (kernel_instruction_sets_test.cpp,
# lanes_objects_test.cpp, atomic_code_test.cpp), /proc/cpuinfo and sysfs (this_machine_test.cpp),
# the containment program (the dynamic loader's symbol interposition), zevra-info run as a command
# (zevra_info_test.cpp), the contests of the benchmarks, whose peers are Linux's libraries, and
# zevra-speed's report (contests_test.cpp, speed_report_test.cpp), the installed package with
# pkg-config and the Python package (tests/install, python), and the long runs (the sweeps, the
# sanitizers, the fuzzers).
set_property(DIRECTORY PROPERTY LABELS windows)

foreach(program zevra_tests zevra_before_init_tests zevra_names_before_init_tests zevra_threaded_tests
        zevra_digest_tests)
    target_compile_options(${program} PRIVATE ${test_optimisation})
endforeach()

# Programs that call zevra.dll find it beside them, as Windows looks for a program's DLLs.
function(zevra_windows_copy_dlls program)
    add_custom_command(TARGET ${program} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_RUNTIME_DLLS:${program}> $<TARGET_FILE_DIR:${program}>
        COMMAND_EXPAND_LISTS)
endfunction()
foreach(program IN ITEMS zevra_c99_program zevra_c11_program zevra_digest_tests)
    zevra_windows_copy_dlls(${program})
endforeach()

# Under Wine, where the build is a cross-build: every test needs it, and where it is missing the
# test Wine says so and fails, and no other runs.
set(wine_fixture "")
if(CMAKE_CROSSCOMPILING)
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        add_test(NAME Wine COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} cmd /c exit 0)
    else()
        add_test(NAME Wine COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine_missing.cmake)
    endif()
    set_tests_properties(Wine PROPERTIES FIXTURES_SETUP wine)
    set(wine_fixture FIXTURES_REQUIRED wine)
endif()

# Each program is one test, and zevra_tests four, each running every fourth of its tests
# (GoogleTest's shards): a test process costs Wine a fifth of a second to start, which a test of
# its own for each of the hundreds of tests would pay every time.
set(zevra_windows_shards 4)
foreach(program zevra_tests zevra_before_init_tests zevra_names_before_init_tests zevra_threaded_tests
        zevra_digest_tests)
    if(program STREQUAL "zevra_tests")
        math(EXPR last "${zevra_windows_shards} - 1")
        foreach(shard RANGE ${last})
            math(EXPR number "${shard} + 1")
            set(name ${program}_${number}_of_${zevra_windows_shards})
            add_test(NAME ${name} COMMAND ${program})
            # The longest tests start first, so that the processors finish together.
            set_tests_properties(${name} PROPERTIES COST 100
                ENVIRONMENT "GTEST_TOTAL_SHARDS=${zevra_windows_shards};GTEST_SHARD_INDEX=${shard}")
        endforeach()
    else()
        add_test(NAME ${program} COMMAND ${program})
    endif()
endforeach()

# The package installed into a prefix of this build, and every program of examples/ built against
# it as a Windows project would build them (find_package with the same toolchain), then run.
set(windows_prefix ${CMAKE_CURRENT_BINARY_DIR}/prefix)
add_test(NAME WindowsInstallIntoPrefix COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${windows_prefix})
set_tests_properties(WindowsInstallIntoPrefix PROPERTIES FIXTURES_SETUP zevra_windows_installed)
add_test(NAME WindowsInstalledExamples
    COMMAND ${CMAKE_COMMAND}
        -DPREFIX=${windows_prefix} -DLIBDIR=${CMAKE_INSTALL_LIBDIR} -DBINDIR=${CMAKE_INSTALL_BINDIR}
        -DEXAMPLES=${PROJECT_SOURCE_DIR}/examples -DWORK=${CMAKE_CURRENT_BINARY_DIR}/windows_examples
        -DGENERATOR=${CMAKE_GENERATOR} -DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
        -DC_COMPILER=${CMAKE_C_COMPILER} -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
        -DTOOLCHAIN=${CMAKE_TOOLCHAIN_FILE} "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DOBJDUMP=${CMAKE_OBJDUMP}
        -DVERSION=${PROJECT_VERSION} -DSHARED=ON -DSTATIC=$<TARGET_EXISTS:zevra_static>
        -P ${PROJECT_SOURCE_DIR}/tests/install/installed_examples.cmake)
set_tests_properties(WindowsInstalledExamples PROPERTIES FIXTURES_REQUIRED zevra_windows_installed)

# The images, read on the build machine (windows/check_image.cmake).
set(static_image "")
if(TARGET zevra_static)
    set(static_image -DSTATIC=$<TARGET_FILE:zevra_static> -DSTATIC_PROGRAM=$<TARGET_FILE:zevra_c99_static_program>)
endif()
string(REGEX REPLACE "objdump$" "strings" zevra_strings ${CMAKE_OBJDUMP})
add_test(NAME WindowsImages COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DNM=${CMAKE_NM} -DSTRINGS=${zevra_strings}
    -DDLL=$<TARGET_FILE:zevra> -DEXPORTS=${PROJECT_BINARY_DIR}/windows/exports.txt -DVERSION=${PROJECT_VERSION}
    -DDLL_PROGRAM=$<TARGET_FILE:zevra_c99_program> ${static_image}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_image.cmake)

if(wine_fixture)
    get_property(windows_tests DIRECTORY PROPERTY TESTS)
    list(REMOVE_ITEM windows_tests Wine WindowsImages WindowsInstallIntoPrefix)
    set_property(TEST ${windows_tests} APPEND PROPERTY FIXTURES_REQUIRED wine)
endif()
