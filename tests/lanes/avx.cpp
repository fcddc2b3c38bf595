// SPDX-License-Identifier: BSD-3-Clause
// The 256-bit lanes of AVX, integer lanes on the 128-bit halves; this file is built with -mavx.
#include "simd/avx.h"
#include "tests/lanes/lanes_check.h"
#include "tests/lanes/math_instances.h"

void zevra::test::checkAvxLanes(const LanesInputs& in, LanesReport& report)
{
    checkLanes<simd::Avx>("Avx", in, report);
}

const zevra::test::MathInstances zevra::test::avxMathInstances{"Avx", false, mathInstancesOf<zevra::simd::Avx>.data()};
