# SPDX-License-Identifier: BSD-3-Clause
# Cross-building zevra for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake
# The posix flavour of the compilers, whose C++ library has std::thread (the tests use it); the
# library itself uses no thread. The tests run under Wine (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(zevra_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${zevra_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${zevra_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${zevra_mingw}-windres)

# Libraries and headers of the target only from MinGW's tree; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${zevra_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine reports only what keeps a program from starting (a DLL it cannot find); Debian's wine also
# stays quiet then about the 32-bit Wine it does not need.
find_program(ZEVRA_WINE NAMES wine wine64)
if(ZEVRA_WINE AND EXISTS "${ZEVRA_WINE}")
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINEDEBUG=-all,err+module ${ZEVRA_WINE})
endif()

# Programs carry the MinGW runtime they use (libgcc, libstdc++, winpthreads) inside, so that they
# run without DLLs of MinGW's beside them; zevra.dll links what it needs of libgcc in itself
# (cmake/windows.cmake).
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
