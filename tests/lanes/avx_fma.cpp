// SPDX-License-Identifier: BSD-3-Clause
// The lanes of the Bulldozer kernels, 256-bit and 128-bit, with their fused step, and the Math
// instances over them. Built like a Bulldozer kernel (zevra_bulldozer_kernels): once with FMA4,
// which cannot run here, and once as its FMA3 twin, which the tests run.
#include "simd/avx_fma.h"
#include "tests/lanes/lanes_check.h"
#include "tests/lanes/math_instances.h"

namespace zevra::ZEVRA_BULLDOZER_NAMESPACE {

void checkAvxFmaLanes(const test::LanesInputs& in, test::LanesReport& report)
{
    checkLanes<simd::AvxFma>("AvxFma", in, report);
    checkLanes<simd::AvxFma128>("AvxFma128", in, report);
}

const test::MathInstances avxFmaMathInstances{"AvxFma", true, mathInstancesOf<simd::AvxFma>.data()};

} // namespace zevra::ZEVRA_BULLDOZER_NAMESPACE
