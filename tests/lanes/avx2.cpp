// SPDX-License-Identifier: BSD-3-Clause
// The 256-bit lanes of AVX2; this file is built with -mavx2.
#include "simd/avx2.h"
#include "tests/lanes/lanes_check.h"
#include "tests/lanes/math_instances.h"

void zevra::test::checkAvx2Lanes(const LanesInputs& in, LanesReport& report)
{
    checkLanes<simd::Avx2>("Avx2", in, report);
}

const zevra::test::MathInstances zevra::test::avx2MathInstances{"Avx2", false, mathInstancesOf<zevra::simd::Avx2>.data()};
