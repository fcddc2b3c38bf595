# SPDX-License-Identifier: BSD-3-Clause
# The Python package as python/build_backend.py builds it (ZEVRA_PYTHON_PACKAGE=ON): the extension
# zevra._zevra, and the component zevra_python, which installs the package's folder zevra/ with
# its Python files, the extension and, unless ZEVRA_PYTHON_LIBRARY_PREFIX names an installed zevra
# to load instead, libzevra.so.0 and zevra-info of this build. python_package.json gives the
# backend the project's version.
find_package(Python3 REQUIRED COMPONENTS Interpreter Development.Module NumPy)
set(ZEVRA_PYTHON_LIBRARY_PREFIX "" CACHE STRING
    "The prefix of an installed zevra whose libzevra.so.0 the Python package loads; empty: its own")

# Built against zevra.h and the library's lists, not linked with the library: the package opens
# the libzevra.so it picks at import time.
Python3_add_library(zevra_python MODULE WITH_SOABI ${CMAKE_CURRENT_LIST_DIR}/src/module.cpp)
set_target_properties(zevra_python PROPERTIES OUTPUT_NAME _zevra)
target_include_directories(zevra_python PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
target_link_libraries(zevra_python PRIVATE Python3::NumPy zevra_flags)
target_compile_definitions(zevra_python PRIVATE ZEVRA_VERSION="${PROJECT_VERSION}")
# Nothing of the C++ runtime is used: no exceptions, no allocation, no RTTI.
target_compile_options(zevra_python PRIVATE -fno-exceptions -fno-rtti -fvisibility=hidden -Wall -Wextra)
target_link_options(zevra_python PRIVATE -Wl,--as-needed)

add_custom_target(zevra_python_package)
add_dependencies(zevra_python_package zevra_python)
install(TARGETS zevra_python LIBRARY DESTINATION zevra COMPONENT zevra_python)
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/zevra/ DESTINATION zevra COMPONENT zevra_python
    FILES_MATCHING PATTERN "*.py" PATTERN "*.pyi" PATTERN py.typed PATTERN __pycache__ EXCLUDE)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/python/_prefix.py CONTENT
    "# The prefix of the installed zevra whose library this package loads; empty: the package's own.\nPREFIX = \"@ZEVRA_PYTHON_LIBRARY_PREFIX@\"\n"
    @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/python/_prefix.py DESTINATION zevra COMPONENT zevra_python)
if(ZEVRA_PYTHON_LIBRARY_PREFIX STREQUAL "")
    add_dependencies(zevra_python_package zevra zevra-info)
    install(FILES $<TARGET_FILE:zevra> DESTINATION zevra RENAME libzevra.so.0 COMPONENT zevra_python)
    install(PROGRAMS $<TARGET_FILE:zevra-info> DESTINATION zevra COMPONENT zevra_python)
endif()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/python_package.json CONTENT "{\"version\": \"${PROJECT_VERSION}\"}\n")
