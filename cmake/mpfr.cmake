# SPDX-License-Identifier: BSD-3-Clause
# MPFR (Debian's libmpfr-dev), the exact values that the accuracy test and tools/zevra-accuracy
# measure exp, log, sin and tan against: the target zevra_mpfr when it is found, and neither of
# them is built without it.
find_path(ZEVRA_MPFR_INCLUDE_DIR mpfr.h)
find_library(ZEVRA_MPFR_LIBRARY mpfr)
if(ZEVRA_MPFR_INCLUDE_DIR AND ZEVRA_MPFR_LIBRARY)
    add_library(zevra_mpfr INTERFACE)
    target_include_directories(zevra_mpfr INTERFACE ${ZEVRA_MPFR_INCLUDE_DIR})
    target_link_libraries(zevra_mpfr INTERFACE ${ZEVRA_MPFR_LIBRARY})
else()
    message(STATUS "MPFR not found (Debian's libmpfr-dev): the accuracy test and zevra-accuracy are not built")
endif()
