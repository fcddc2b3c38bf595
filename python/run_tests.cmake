# pytest over tests/ on the source tree, then `pip install` of the package into PREFIX (where the
# installed-package tests put zevra) and pytest again on what pip installed.
cmake_minimum_required(VERSION 3.25)

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed: ${status}")
    endif()
endfunction()

set(pytest ${PYTHON} -m pytest -q -p no:cacheprovider --import-mode=importlib ${SOURCE}/tests)
# Keep bytecode out of the source tree.
set(ENV{PYTHONDONTWRITEBYTECODE} 1)
set(ENV{ZEVRA_HEADER} ${HEADER})
unset(ENV{LD_LIBRARY_PATH})

message(STATUS "The binding on the source tree, with the library of this build")
set(ENV{ZEVRA_LIBRARY} ${LIBRARY})
set(ENV{ZEVRA_INFO} ${ZEVRA_INFO})
set(ENV{PYTHONPATH} ${SOURCE})
run("pytest on the source tree" ${pytest})

message(STATUS "pip install into ${PREFIX}, offline")
unset(ENV{ZEVRA_LIBRARY})
unset(ENV{ZEVRA_INFO})
unset(ENV{ZEVRA_PREFIX})
unset(ENV{PYTHONPATH})
set(ENV{PIP_ROOT_USER_ACTION} ignore)
# pip builds in the directory it is given: a copy, so that the source tree stays clean.
file(REMOVE_RECURSE ${WORK}/package)
file(COPY ${SOURCE}/ DESTINATION ${WORK}/package PATTERN __pycache__ EXCLUDE PATTERN tests EXCLUDE)
run("pip install" ${PYTHON} -m pip install --quiet --no-index --no-deps --no-build-isolation
    --disable-pip-version-check --no-warn-script-location --prefix ${PREFIX} ${WORK}/package)
file(GLOB_RECURSE installed ${PREFIX}/__init__.py)
list(FILTER installed INCLUDE REGEX "/zevra/__init__\\.py$")
list(LENGTH installed count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "pip did not install one package zevra under ${PREFIX}: ${installed}")
endif()
get_filename_component(site ${installed} DIRECTORY)
get_filename_component(site ${site} DIRECTORY)

set(ENV{PYTHONPATH} ${site})
execute_process(COMMAND ${PYTHON} -c "import zevra, os; print(os.path.realpath(zevra.library_path))"
    RESULT_VARIABLE status OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REAL_PATH ${PREFIX} real_prefix)
string(FIND "${found}" "${real_prefix}/" at)
if(NOT status EQUAL 0 OR NOT at EQUAL 0)
    message(FATAL_ERROR "the installed package did not load the library of ${PREFIX} but '${found}'")
endif()
message(STATUS "The installed package in ${site}, with ${found}")
run("pytest on the installed package" ${pytest})
