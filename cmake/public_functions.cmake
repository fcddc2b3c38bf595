# SPDX-License-Identifier: BSD-3-Clause
# zevra_public_functions(<variable>): the names of the exports, from their one list
# (base/exports.h, with the export table it includes): the first name after "X(" on each line. A
# change of either file configures the build again. The symbols libzevra.a keeps and the
# interface's ABI probe come from here; a test holds zevra.h's declarations to the same list.
include_guard(GLOBAL)
function(zevra_public_functions variable)
    cmake_path(SET base NORMALIZE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../base)
    set(names "")
    foreach(list IN ITEMS ${base}/computational_exports.h ${base}/exports.h)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
        file(READ ${list} text)
        string(REGEX MATCHALL "\n[ \t]*X\\(zev[A-Za-z0-9_]+" rows "${text}")
        foreach(row IN LISTS rows)
            string(REGEX REPLACE ".*X\\(" "" name "${row}")
            list(APPEND names ${name})
        endforeach()
    endforeach()
    list(LENGTH names count)
    if(count EQUAL 0)
        message(FATAL_ERROR "no export listed in ${base}/exports.h")
    endif()
    set(${variable} ${names} PARENT_SCOPE)
endfunction()
