# SPDX-License-Identifier: BSD-3-Clause
# What the programs of examples/ must print when they run, and the checks of a program built
# against zevra, for the scripts that build them (installed_examples.cmake, embedded_project.cmake).
# VERSION is zevra's version. For Windows programs built here (TOOLCHAIN): EMULATOR runs them,
# suffix is their .exe and OBJDUMP reads them.

# Lines that each example must print; the values are the library's specified results.
set(expect_exp_array "exp(0) = 1\n" "exp(1) = 2.71828182845904" "exp(-745.5) = 0\n" "exp(710) = inf\n")
set(expect_dot_product "double: x . y = 1000, sum of x[i]^2 = 1.64393456668156" "float:  x . y = 1000, ")
set(expect_processor "Full name: " "SIMD features:\n" "   8  SSE 2 instruction set\n" "System features:\n")
# The first two 64-bit draws of the default seed, mapped to [-1, 1].
set(expect_random_floats "0.10058860686307258\n" "[1, 1]: status 3 (zevStatusInvalidArgument is 3)\n")
set(expect_saxpy "zevra ${VERSION} (" "0.5 2.5 4.5 6.5 8.5 10.5 12.5 14.5 16.5 18.5 \n"
    "caught: integers in [5, 5]: Invalid argument\n")

function(run_example program way)
    get_filename_component(name ${program} NAME)
    execute_process(COMMAND ${EMULATOR} ${program}${suffix} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REPLACE "\r\n" "\n" output "${output}")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${name} (${way}) exited with ${status}:\n${output}")
    endif()
    foreach(line IN LISTS expect_${name})
        string(FIND "${output}" "${line}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${name} (${way}) did not print \"${line}\":\n${output}")
        endif()
    endforeach()
    message(STATUS "${name} (${way}) ran as expected")
endfunction()

function(check status what)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed: ${status}")
    endif()
endfunction()

# A program linked with libzevra.a must not need libzevra.so (zevra.dll).
function(check_static program way)
    if(TOOLCHAIN)
        execute_process(COMMAND ${OBJDUMP} -p ${program}${suffix} OUTPUT_VARIABLE dynamic)
    else()
        execute_process(COMMAND readelf -dW ${program} OUTPUT_VARIABLE dynamic)
    endif()
    if(dynamic MATCHES "NEEDED[^\n]*libzevra|DLL Name: zevra.dll")
        get_filename_component(name ${program} NAME)
        message(FATAL_ERROR "${name} (${way}) needs libzevra.so:\n${dynamic}")
    endif()
endfunction()

