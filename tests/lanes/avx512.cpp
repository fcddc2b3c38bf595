// SPDX-License-Identifier: BSD-3-Clause
// The 512-bit lanes of AVX-512; this file is built with the AVX-512 rows' instruction sets.
#include "simd/avx512.h"
#include "tests/lanes/lanes_check.h"
#include "tests/lanes/math_instances.h"

void zevra::test::checkAvx512Lanes(const LanesInputs& in, LanesReport& report)
{
    checkLanes<simd::Avx512>("Avx512", in, report);
}

const zevra::test::MathInstances zevra::test::avx512MathInstances{"Avx512", false, mathInstancesOf<zevra::simd::Avx512>.data()};
