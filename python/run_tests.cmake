# One step of the Python package's tests (STEP):
# - install: `pip install --no-build-isolation` of a copy of the package into PREFIX, where the
#   installed-package tests put zevra, with the compiler flags of this build (FLAGS);
# - binding: pytest on tests/ but the array libraries, on what pip installed;
# - array_libraries: pytest on tests/test_array_libraries.py, the same way.
# The installed package finds libzevra.so and zevra-info in PREFIX by itself.
cmake_minimum_required(VERSION 3.25)

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed: ${status}")
    endif()
endfunction()

# Keep bytecode out of the source tree; nothing of the caller's zevra settings.
set(ENV{PYTHONDONTWRITEBYTECODE} 1)
unset(ENV{LD_LIBRARY_PATH})
unset(ENV{ZEVRA_LIBRARY})
unset(ENV{ZEVRA_INFO})
unset(ENV{ZEVRA_PREFIX})
unset(ENV{PYTHONPATH})

if(STEP STREQUAL "install")
    # pip builds in the directory it is given: a copy, so that the source tree stays clean. The
    # build reads the version from VERSION and compiles against zevra.h, the library's
    # export list and what that includes, one folder up, so the copy keeps that layout.
    set(package ${WORK}/package)
    file(REMOVE_RECURSE ${package})
    file(COPY ${SOURCE}/ DESTINATION ${package}/python
        PATTERN __pycache__ EXCLUDE PATTERN tests EXCLUDE PATTERN benchmarks EXCLUDE PATTERN build EXCLUDE
        PATTERN "*.so" EXCLUDE PATTERN "*.egg-info" EXCLUDE)
    file(COPY ${ROOT}/VERSION DESTINATION ${package})
    foreach(folder IN ITEMS include library base math simd)
        file(COPY ${ROOT}/${folder} DESTINATION ${package} FILES_MATCHING PATTERN "*.h")
    endforeach()
    set(ENV{PIP_ROOT_USER_ACTION} ignore)
    set(ENV{CFLAGS} "${FLAGS}")
    file(GLOB_RECURSE old ${PREFIX}/*/zevra/__init__.py)
    foreach(file IN LISTS old)
        get_filename_component(directory ${file} DIRECTORY)
        file(REMOVE_RECURSE ${directory})
    endforeach()
    run("pip install" ${PYTHON} -m pip install --quiet --no-index --no-deps --no-build-isolation
        --disable-pip-version-check --no-warn-script-location --prefix ${PREFIX} ${package}/python)
endif()

file(GLOB_RECURSE installed ${PREFIX}/__init__.py)
list(FILTER installed INCLUDE REGEX "/zevra/__init__\\.py$")
list(LENGTH installed count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "not one package zevra under ${PREFIX}: ${installed}")
endif()
get_filename_component(site ${installed} DIRECTORY)
get_filename_component(site ${site} DIRECTORY)
set(ENV{PYTHONPATH} ${site})

if(STEP STREQUAL "install")
    execute_process(COMMAND ${PYTHON} -c "import zevra, os; print(os.path.realpath(zevra.library_path))"
        RESULT_VARIABLE status OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REAL_PATH ${PREFIX} real_prefix)
    string(FIND "${found}" "${real_prefix}/" at)
    if(NOT status EQUAL 0 OR NOT at EQUAL 0)
        message(FATAL_ERROR "the installed package did not load the library of ${PREFIX} but '${found}'")
    endif()
    message(STATUS "The installed package in ${site}, with ${found}")
    return()
endif()

set(ENV{ZEVRA_HEADER} ${ROOT}/include/zevra.h)
set(ENV{ZEVRA_EXAMPLES} ${ROOT}/examples)
set(pytest ${PYTHON} -m pytest -q -p no:cacheprovider --import-mode=importlib)
if(STEP STREQUAL "binding")
    run("pytest on the installed package" ${pytest} --ignore=${SOURCE}/tests/test_array_libraries.py ${SOURCE}/tests)
elseif(STEP STREQUAL "array_libraries")
    run("pytest with the array libraries" ${pytest} ${SOURCE}/tests/test_array_libraries.py)
else()
    message(FATAL_ERROR "STEP must be install, binding or array_libraries, not '${STEP}'")
endif()
