// SPDX-License-Identifier: BSD-3-Clause
// Every floating-point result of the library is specified operation by operation. A build that
// lets the compiler assume there are no NaNs or infinities, reassociate sums or contract a multiply
// and an add gives other results, so it is refused here rather than tested into failure.
#pragma once

#if defined(__FAST_MATH__)
#error "zevra must not be built with -ffast-math: its results are specified bit for bit"
#endif
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "zevra must not be built with -ffinite-math-only: NaNs and infinities are specified results"
#endif
