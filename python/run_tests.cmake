# SPDX-License-Identifier: BSD-3-Clause
# One step of the Python package's tests (STEP), each as a user would run it, in WORK:
# - install: a copy of the source tree as a fresh clone has it, a new virtual environment made
#   from PYTHON that sees its packages, and `pip install ./python` in it (pip's isolated build,
#   with nothing from an index), with the compilers and flags of this build (CC, CXX, FLAGS);
# - wheel: `pip wheel ./python` of that copy, and the wheel installed into a new virtual
#   environment in another folder, where it must work with nothing else (its contents listed);
# - binding, optimized: pytest on tests/ but the array libraries, on what pip installed, in that
#   environment; optimized runs them under python -O;
# - array_libraries: pytest on tests/test_array_libraries.py, the same way.
cmake_minimum_required(VERSION 3.25)

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed: ${status}")
    endif()
endfunction()

# Keep bytecode out of the source tree; nothing of the caller's zevra or Python settings.
set(ENV{PYTHONDONTWRITEBYTECODE} 1)
foreach(variable IN ITEMS LD_LIBRARY_PATH ZEVRA_LIBRARY ZEVRA_INFO ZEVRA_PREFIX PYTHONPATH VIRTUAL_ENV)
    unset(ENV{${variable}})
endforeach()
set(ENV{PIP_ROOT_USER_ACTION} ignore)
set(ENV{PIP_DISABLE_PIP_VERSION_CHECK} 1)
# The package's build runs as many compilers as the tests' rules allow.
set(ENV{CMAKE_BUILD_PARALLEL_LEVEL} 4)

set(clone ${WORK}/clone)
set(venv ${WORK}/venv)
set(python ${venv}/bin/python)

# check(<python> <script>): runs script in python from another folder than the package's.
function(check interpreter script)
    file(MAKE_DIRECTORY ${WORK}/elsewhere)
    execute_process(COMMAND ${interpreter} -c "${script}" WORKING_DIRECTORY ${WORK}/elsewhere RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the installed package failed: ${status}")
    endif()
endfunction()

# What an installed package must do by itself: load the library inside its own folder (not any
# other on this machine), compute, and describe the processor with its own zevra-info.
set(works [=[
import os, sys, numpy as np, zevra
package = os.path.dirname(os.path.realpath(zevra.__file__))
if not package.startswith(os.path.realpath(sys.prefix) + os.sep):
    sys.exit(f"zevra imported from {package}, outside the environment {sys.prefix}")
if os.path.dirname(os.path.realpath(zevra.library_path)) != package:
    sys.exit(f"the library {zevra.library_path} is not the package's own in {package}")
if np.asarray(zevra.exp(1.0)).view(np.uint64) != 0x4005BF0A8B14576A:
    sys.exit("exp(1.0) is not 2.7182818284590455")
description = zevra.processor()
if not description["implementations"] or description["zevra_info"] != os.path.join(package, "zevra-info"):
    sys.exit(f"no description of the implementations from the package's zevra-info: {description['zevra_info']}")
print(f"zevra {zevra.__version__} in {package}: {len(description['implementations'])} implementations")
]=])

if(STEP STREQUAL "install")
    # The files a fresh clone has: no build folders, no bytecode.
    file(REMOVE_RECURSE ${clone} ${venv})
    # Entry by entry: the patterns of file(COPY) match the folder copied too, so that a checkout
    # in a folder named build (or build-*) would copy nothing.
    file(GLOB entries LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/* ${ROOT}/.[!.]*)
    list(FILTER entries EXCLUDE REGEX "^(\\.git|build|build-.*)$")
    list(TRANSFORM entries PREPEND ${ROOT}/)
    file(COPY ${entries} DESTINATION ${clone} PATTERN build EXCLUDE PATTERN "build-*" EXCLUDE
        PATTERN __pycache__ EXCLUDE PATTERN "*.egg-info" EXCLUDE)
    run("a virtual environment" ${PYTHON} -m venv --system-site-packages ${venv})
    set(ENV{CC} ${CC})
    set(ENV{CXX} ${CXX})
    set(ENV{CFLAGS} "${FLAGS}")
    set(ENV{CXXFLAGS} "${FLAGS}")
    execute_process(COMMAND ${python} -m pip install --quiet --no-index ./python WORKING_DIRECTORY ${clone}
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "pip install ./python failed: ${status}")
    endif()
    check(${python} "${works}")
elseif(STEP STREQUAL "wheel")
    # Built from the same copy, whose build folder (build-python) the install step left: only
    # what changed is compiled again.
    set(wheels ${WORK}/wheels)
    set(other ${WORK}/elsewhere/venv)
    file(REMOVE_RECURSE ${wheels} ${other})
    set(ENV{CC} ${CC})
    set(ENV{CXX} ${CXX})
    set(ENV{CFLAGS} "${FLAGS}")
    set(ENV{CXXFLAGS} "${FLAGS}")
    execute_process(COMMAND ${PYTHON} -m pip wheel --quiet --no-index --no-deps ./python -w ${wheels}
        WORKING_DIRECTORY ${clone} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "pip wheel ./python failed: ${status}")
    endif()
    file(GLOB wheel ${wheels}/zevra-*.whl)
    list(LENGTH wheel count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "not one wheel in ${wheels}: ${wheel}")
    endif()
    run("the wheel's contents" ${PYTHON} -c
        "import sys, zipfile; [print(f'{i.file_size:>10}  {i.filename}') for i in zipfile.ZipFile(sys.argv[1]).infolist()]"
        ${wheel})
    run("a virtual environment" ${PYTHON} -m venv --system-site-packages ${other})
    run("pip install of the wheel" ${other}/bin/python -m pip install --quiet --no-index ${wheel})
    check(${other}/bin/python "${works}")
else()
    set(ENV{ZEVRA_HEADER} ${ROOT}/include/zevra.h)
    set(ENV{ZEVRA_EXAMPLES} ${ROOT}/examples)
    set(ENV{ZEVRA_DOCUMENTS} ${ROOT})
    set(pytest -m pytest -q -p no:cacheprovider --import-mode=importlib)
    if(STEP STREQUAL "binding")
        run("pytest on the installed package" ${python} ${pytest} --ignore=${SOURCE}/tests/test_array_libraries.py
            ${SOURCE}/tests)
    elseif(STEP STREQUAL "optimized")
        run("pytest on the installed package under python -O" ${python} -O ${pytest}
            --ignore=${SOURCE}/tests/test_array_libraries.py ${SOURCE}/tests)
    elseif(STEP STREQUAL "array_libraries")
        run("pytest with the array libraries" ${python} ${pytest} ${SOURCE}/tests/test_array_libraries.py)
    else()
        message(FATAL_ERROR "STEP must be install, wheel, binding, optimized or array_libraries, not '${STEP}'")
    endif()
endif()
