// SPDX-License-Identifier: BSD-3-Clause
// The 128-bit lanes of baseline x86-64; this file is built without SSE3 or SSE4.1.
#include "simd/sse2.h"
#include "tests/lanes/lanes_check.h"
#include "tests/lanes/math_instances.h"

void zevra::test::checkSse2Lanes(const LanesInputs& in, LanesReport& report)
{
    checkLanes<simd::Sse2>("Sse2", in, report);
}

const zevra::test::MathInstances zevra::test::sse2MathInstances{"Sse2", false, mathInstancesOf<zevra::simd::Sse2>.data()};
