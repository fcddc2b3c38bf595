// SPDX-License-Identifier: BSD-3-Clause
// The fused multiply-add that the Windows tests use where the processor has no FMA3
// (fma_windows.cpp): fmaf's exact everywhere, fma's wherever the product neither overflows nor
// underflows.
#pragma once

namespace zevra::test {

double emulatedFma(double a, double b, double c);
float emulatedFmaf(float a, float b, float c);

} // namespace zevra::test
