# SPDX-License-Identifier: BSD-3-Clause
# cmake -DOBJDUMP= -DNM= -DSTRINGS= -DDLL=<zevra.dll> -DSTATIC=<libzevra.a> -DEXPORTS=<names, one a line>
#     -DVERSION=<major.minor.patch> -DDLL_PROGRAM=<program linked with the DLL>
#     -DSTATIC_PROGRAM=<program linked with the static library> -P check_image.cmake
#
# zevra.dll and the static library as MinGW-w64's binutils read them on the build machine:
# - the DLL exports exactly the public functions, by name, and nothing else;
# - it imports from KERNEL32.dll the platform's three calls and nothing else, and from the C
#   runtime (msvcrt.dll), and from no other DLL;
# - every computational export is one indirect jump through its own slot;
# - its code reaches the library's own variables where they lie, through no pointer of its own;
# - no code of it moves a 32- or 64-byte vector to or from the stack with an aligned move, which
#   would fault where Windows aligns the stack to 16 bytes only;
# - its image and its version resource carry the library's version;
# - the static library defines exactly the public functions globally and has no COMDAT section
#   (one of a program's could take the place of the library's); a program linked with it needs
#   no zevra.dll, and one linked with the import library does.
cmake_minimum_required(VERSION 3.25)

set(failures "")
macro(fail text)
    string(APPEND failures "${text}\n")
endmacro()

function(output_of variable)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "${command} failed (${status}):\n${errors}")
    endif()
    set(${variable} "${out}" PARENT_SCOPE)
endfunction()

file(STRINGS ${EXPORTS} public)
list(LENGTH public count)
if(NOT count EQUAL 91)
    fail("${EXPORTS} lists ${count} functions, not 91")
endif()
list(SORT public)

# objdump -p: the export table's names, then the import tables' DLLs and functions.
output_of(headers ${OBJDUMP} -p ${DLL})
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(([\t ]+\\[ *[0-9]+\\] [^\n]+\n)+)" table "${headers}")
# (Without the brackets of the ordinals, which would keep CMake from splitting the list.)
string(REGEX REPLACE "\\[ *[0-9]+\\] " "" table "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "[^\t\n ]+" names "${table}")
list(SORT names)
if(NOT names STREQUAL public)
    set(extra ${names})
    list(REMOVE_ITEM extra ${public})
    set(missing ${public})
    list(REMOVE_ITEM missing ${names})
    fail("zevra.dll exports what the public functions are not: extra [${extra}], missing [${missing}]")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" dlls "${headers}")
list(TRANSFORM dlls REPLACE "DLL Name: " "")
set(allowed KERNEL32.dll msvcrt.dll)
set(other ${dlls})
list(REMOVE_ITEM other ${allowed})
if(other)
    fail("zevra.dll imports from ${other}, beyond ${allowed}")
endif()
string(REGEX MATCH "DLL Name: KERNEL32.dll\n[^\n]*\n((\t[0-9a-f]+\t +[0-9]+ +[A-Za-z0-9_]+\n)*)" kernel32 "${headers}")
string(REGEX MATCHALL "[A-Za-z0-9_]+\n" calls "${CMAKE_MATCH_1}")
list(TRANSFORM calls STRIP)
list(SORT calls)
if(NOT calls STREQUAL "GetSystemInfo;QueryPerformanceCounter;QueryPerformanceFrequency")
    fail("zevra.dll calls of KERNEL32.dll: [${calls}], not the platform's three")
endif()

string(REGEX MATCH "MajorImageVersion[\t ]+([0-9]+)" major "${headers}")
set(image_major ${CMAKE_MATCH_1})
string(REGEX MATCH "MinorImageVersion[\t ]+([0-9]+)" minor "${headers}")
set(image_minor ${CMAKE_MATCH_1})
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)" version "${VERSION}")
if(NOT image_major EQUAL CMAKE_MATCH_1 OR NOT image_minor EQUAL CMAKE_MATCH_2)
    fail("zevra.dll's image version is ${image_major}.${image_minor}, the library's ${VERSION}")
endif()

# The version resource: its texts are UTF-16.
output_of(resource ${STRINGS} -e l ${DLL})
if(NOT resource MATCHES "FileVersion\n${VERSION}\n")
    fail("zevra.dll's version resource does not give the version ${VERSION}")
endif()

# objdump -d: a function begins at "<name>:"; its instructions follow, one a line.
output_of(code ${OBJDUMP} -d --no-show-raw-insn ${DLL})
string(REGEX MATCHALL "\n[0-9a-f]+ <[^>\n]+>:\n(\ +[0-9a-f]+:\t[^\n]*\n)+" functions "${code}")
set(computational ${public})
list(FILTER computational INCLUDE REGEX "^zev(Core|Math)_")
list(LENGTH computational count)
if(NOT count EQUAL 54)
    fail("${count} computational exports, not 54")
endif()
set(offsets "")
foreach(function IN LISTS functions)
    if(NOT function MATCHES "<(zev(Core|Math)_[A-Za-z0-9_]+)>:\n")
        continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    string(REGEX MATCHALL "\t[^\n]*" instructions "${function}")
    list(FILTER instructions EXCLUDE REGEX "^\t(nop|xchg +%ax,%ax|cs nopw|data16|int3)")
    list(LENGTH instructions count)
    list(GET instructions 0 first)
    if(NOT count EQUAL 1 OR NOT first MATCHES "^\tjmp +\\*0x[0-9a-f]+\\(%rip\\) +# [0-9a-f]+ <zevra_slots(\\+0x([0-9a-f]+))?>$")
        fail("${name} is not one indirect jump through a slot:${instructions}")
        continue()
    endif()
    set(offset 0)
    if(CMAKE_MATCH_2)
        math(EXPR offset "0x${CMAKE_MATCH_2}")
    endif()
    list(APPEND offsets ${offset})
    list(REMOVE_ITEM computational ${name})
endforeach()
if(computational)
    fail("no code found for ${computational}")
endif()
list(SORT offsets COMPARE NATURAL)
set(expected "")
foreach(slot RANGE 53)
    math(EXPR offset "${slot} * 8")
    list(APPEND expected ${offset})
endforeach()
if(NOT offsets STREQUAL expected)
    fail("the entry points do not jump through the 54 slots, one each: offsets ${offsets}")
endif()

# The library's variables are reached where they lie, not through pointers (.refptr) that only
# variables of other DLLs need.
string(REGEX MATCHALL "<\\.refptr\\.[^>]+>" pointers "${code}")
if(pointers)
    list(REMOVE_DUPLICATES pointers)
    fail("zevra.dll reaches variables through pointers: ${pointers}")
endif()

string(REGEX MATCHALL "\tvmova(ps|pd|dqa|dqa32|dqa64) +[^\n]*%[yz]mm[^\n]*" moves "${code}")
list(FILTER moves INCLUDE REGEX "\\(%r(sp|bp)\\)")
if(moves)
    list(JOIN moves "\n" moves)
    fail("aligned moves of 32- or 64-byte vectors to or from the stack:\n${moves}")
endif()

if(NOT STATIC)
    message(STATUS "no static library built (ZEVRA_LIBRARIES=shared): not checked")
else()
    output_of(symbols ${NM} --defined-only --extern-only --format=just-symbols ${STATIC})
    string(REGEX MATCHALL "[^\n]+" globals "${symbols}")
    list(FILTER globals EXCLUDE REGEX ":$")
    list(SORT globals)
    if(NOT globals STREQUAL public)
        set(extra ${globals})
        list(REMOVE_ITEM extra ${public})
        fail("the static library's global symbols are not the public functions: extra [${extra}]")
    endif()
    output_of(sections ${OBJDUMP} -h ${STATIC})
    if(sections MATCHES "LINK_ONCE|COMDAT")
        fail("the static library has COMDAT sections")
    endif()

endif()

output_of(linked ${OBJDUMP} -p ${DLL_PROGRAM})
if(NOT linked MATCHES "DLL Name: zevra.dll\n")
    fail("${DLL_PROGRAM} does not import zevra.dll")
endif()
if(STATIC_PROGRAM)
    output_of(linked ${OBJDUMP} -p ${STATIC_PROGRAM})
    if(linked MATCHES "DLL Name: zevra.dll\n")
        fail("${STATIC_PROGRAM}, linked with the static library, imports zevra.dll")
    endif()
endif()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
message(STATUS "zevra.dll: 91 exports, imports from ${dlls}, 54 one-jump entry points; the static library: 91 global functions")
