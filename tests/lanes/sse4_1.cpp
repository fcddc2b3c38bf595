// SPDX-License-Identifier: BSD-3-Clause
// The 128-bit lanes with SSE3 and with SSE4.1; this file is built with -msse4.1.
#include "simd/sse2.h"
#include "tests/lanes/lanes_check.h"
#include "tests/lanes/math_instances.h"

void zevra::test::checkSse3Lanes(const LanesInputs& in, LanesReport& report)
{
    checkLanes<simd::Sse3>("Sse3", in, report);
}

void zevra::test::checkSse4_1Lanes(const LanesInputs& in, LanesReport& report)
{
    checkLanes<simd::Sse4_1>("Sse4_1", in, report);
}

const zevra::test::MathInstances zevra::test::sse4_1MathInstances{"Sse4_1", false, mathInstancesOf<zevra::simd::Sse4_1>.data()};
