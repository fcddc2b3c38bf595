# SPDX-License-Identifier: BSD-3-Clause
# zevra.dll: what a Windows build makes of the shared library (the top-level CMakeLists.txt
# includes this file when it builds for Windows).
#
# - The exports are the public functions by name, from zevra.def, which is written from the list
#   of exports: the library's objects declare nothing dllexport (zevra.h), since they are the
#   static library's objects too, and the entry points of the computational functions are
#   assembly.
# - The entry point is zevraDllEntry (platform/windows_dll_main.c), without the C runtime's
#   start-up code. The DLL imports from KERNEL32.dll and the C runtime, msvcrt.dll, and from
#   nothing else: what it needs of libgcc (the stack probe of large frames) is linked in.
# - Its version resource and its image version carry the project's version.
# - MinGW programs link it through libzevra.dll.a, MSVC programs through zevra.lib, both made by
#   the linker from the same exports.
include(${CMAKE_CURRENT_LIST_DIR}/public_functions.cmake)

set(zevra_windows_dir ${PROJECT_BINARY_DIR}/windows)
zevra_public_functions(zevra_dll_exports)
list(JOIN zevra_dll_exports "\n" zevra_export_lines)
file(CONFIGURE OUTPUT ${zevra_windows_dir}/exports.txt CONTENT "${zevra_export_lines}\n")
list(JOIN zevra_dll_exports "\n    " zevra_dll_exports)
file(CONFIGURE OUTPUT ${zevra_windows_dir}/zevra.def CONTENT "LIBRARY zevra.dll\nEXPORTS\n    ${zevra_dll_exports}\n")

# The version resource that Windows shows in the DLL's properties, and its image version.
enable_language(RC)
file(CONFIGURE OUTPUT ${zevra_windows_dir}/zevra.rc @ONLY CONTENT [[
1 VERSIONINFO
FILEVERSION @PROJECT_VERSION_MAJOR@,@PROJECT_VERSION_MINOR@,@PROJECT_VERSION_PATCH@,@PROJECT_VERSION_TWEAK@
PRODUCTVERSION @PROJECT_VERSION_MAJOR@,@PROJECT_VERSION_MINOR@,@PROJECT_VERSION_PATCH@,@PROJECT_VERSION_TWEAK@
FILEOS 0x40004
FILETYPE 2
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "040904B0"
        BEGIN
            VALUE "FileDescription", "zevra: numerical primitives for x86-64"
            VALUE "FileVersion", "@PROJECT_VERSION@"
            VALUE "ProductName", "zevra"
            VALUE "ProductVersion", "@PROJECT_VERSION@ (@ZEVRA_RELEASE_NAME@)"
            VALUE "OriginalFilename", "zevra.dll"
        END
    END
    BLOCK "VarFileInfo"
    BEGIN
        VALUE "Translation", 0x409, 1200
    END
END
]])

target_sources(zevra PRIVATE ${zevra_windows_dir}/zevra.def ${zevra_windows_dir}/zevra.rc
    ${PROJECT_SOURCE_DIR}/platform/windows_dll_main.c)
set_target_properties(zevra PROPERTIES
    PREFIX ""
    IMPORT_PREFIX "lib"
    IMPORT_SUFFIX ".dll.a")
target_link_options(zevra PRIVATE
    -nostdlib -Wl,--entry,zevraDllEntry -Wl,--no-undefined)
target_link_libraries(zevra PRIVATE kernel32 msvcrt gcc)

# Beside the import library, the list of exports it was made from: MSVC's `lib /def:zevra.def
# /machine:x64` makes zevra.lib of it.
install(FILES ${zevra_windows_dir}/zevra.def DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT zevra_Development)
