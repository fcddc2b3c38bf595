// SPDX-License-Identifier: BSD-3-Clause
/*
 * The Math functions, each written down once: its export, its name and its lane arithmetic,
 * where its accuracy is measured and asserted, its special values, and where its implementations
 * turn. Everything made per Math function comes from these lists (its export's interface and
 * dispatch rows are its row of base/computational_exports.h, whose Math rows are these, in this
 * order, as a test checks): the row models, the accuracy test and zevra-accuracy (measure/), the long sweeps, the lanes
 * instances, the benchmarks and the Python names. zevra.h and docs/accuracy.md state the
 * accuracy below in words, and a test checks that they agree with it.
 *
 * Plain C preprocessor lists, so that a C or C++ extension can include this file: each list takes
 * the name of a macro and calls it once per row. Included from C++, the file also brings the lane
 * arithmetic of every function (at its end).
 */
#ifndef ZEVRA_MATH_FUNCTIONS_H
#define ZEVRA_MATH_FUNCTIONS_H

/*
 * X(export, name, Path), in the order zevLibrary_Init fills their slots.
 * - name: the function's usual name, which Python gives it and under which MPFR (mpfr_name),
 *   glibc (name), its libmvec (_ZGVdN4v_name) and SLEEF (Sleef_named4_u10avx2) know it.
 * - Path: the template of its lane arithmetic, zevra::math::Path<Lanes, name::Variant>, in
 *   math/name/, with name::variants the parameters of its every implementation.
 */
#define ZEVRA_MATH_FUNCTIONS(X)                   \
    X(zevMath_Log_V64f_V64f, log, Logarithm)      \
    X(zevMath_Exp_V64f_V64f, exp, Exponential)    \
    X(zevMath_Sin_V64f_V64f, sin, Sine)           \
    X(zevMath_Tan_V64f_V64f, tan, Tangent)

/*
 * X(name, label, draw, low, high, bound, seed): the ranges on which every implementation is
 * measured against the exact function (MPFR), in the order of the accuracy tables
 * (docs/accuracy.md), each on 100000 inputs drawn from the seed. bound is the largest error in
 * ulps asserted there, for every double of the range; 0 where the error is measured, not
 * asserted. A function's first range is where it does its ordinary work: the benchmarks draw their
 * inputs from it. The bounds are those of the worst arguments that tools/zevra-accuracy-search
 * found on each range, 4.3 billion random ones per function drawn from the ranges and densely
 * where the error peaks, and for sin and tan every double near a multiple of pi/2 below the
 * threshold of the exact reduction (measure/worst_inputs.h): the largest error found there, in any
 * implementation, and 0.03 ulp more, rounded up to a multiple of 0.05 ulp (exp 1.047 ulp on
 * [-745, 710] and 1.016 on [-1, 1], both in the fused Bulldozer kernel; log 1.557, where ln x =
 * ln m - ln 2 cancels just below sqrt(2)/2; sin 1.457 on [-10, 10] and 1.523 beyond; tan 3.354
 * for |x| <= 10 and 3.731 beyond, at the ends of the reduced argument's interval, where a tangent
 * near 1 carries the rounding of the reduced argument twice). The draws:
 * - uniform: x uniform in [low, high];
 * - magnitudes: x in [low, high] with its bit pattern uniform (log-uniform over the binades);
 *   signedMagnitudes the same with a random sign;
 * - subnormals: the positive subnormals, the position of the leading bit uniform;
 * - nearHalfPeriods: k pi/2 plus up to 1e-9 either way, k an integer in [low, high].
 */
#define ZEVRA_MATH_ACCURACY(X)                                                                               \
    X(exp, "[-745, 710]", uniform, -745.0, 710.0, 1.1, 101)                                                  \
    X(exp, "[-1, 1]", uniform, -1.0, 1.0, 1.05, 102)                                                         \
    X(log, "positive doubles", magnitudes, 0x1p-1074, 0x1.fffffffffffffp+1023, 1.6, 203)                     \
    X(log, "subnormals", subnormals, 0x1p-1074, 0x1p-1022, 1.6, 201)                                         \
    X(log, "[0.5, 2]", uniform, 0.5, 2.0, 1.6, 202)                                                          \
    X(sin, "[-10, 10]", uniform, -10.0, 10.0, 1.5, 301)                                                      \
    X(sin, "[-4e5, 4e5]", uniform, -4e5, 4e5, 1.6, 302)                                                      \
    X(sin, "0 < |x| <= 4e5", signedMagnitudes, 0x1p-1074, 4e5, 1.6, 303)                                     \
    X(sin, "4e5 < |x| <= 1e22", signedMagnitudes, 4e5, 1e22, 1.6, 304)                                       \
    X(sin, "1e22 < |x| <= DBL_MAX", signedMagnitudes, 1e22, 0x1.fffffffffffffp+1023, 1.6, 305)               \
    X(tan, "[-10, 10]", uniform, -10.0, 10.0, 3.4, 401)                                                      \
    X(tan, "0 < |x| <= 10", signedMagnitudes, 0x1p-1074, 10.0, 3.4, 402)                                     \
    X(tan, "[-4e5, 4e5]", uniform, -4e5, 4e5, 3.8, 403)                                                      \
    X(tan, "4e5 < |x| <= 1e22", signedMagnitudes, 4e5, 1e22, 3.8, 404)                                       \
    X(tan, "1e22 < |x| <= DBL_MAX", signedMagnitudes, 1e22, 0x1.fffffffffffffp+1023, 3.8, 405)

/*
 * X(name, when, threshold, value): the inputs whose result is a special value, which is checked
 * exactly instead of measured; the first row of a function that holds for x decides, and every
 * function gives a NaN for a NaN. when is above (x > threshold), below (x < threshold), signBit
 * (negative numbers, -0 and -inf), zero or infinite; value is nan, plusInfinity, minusInfinity or
 * plusZero.
 */
#define ZEVRA_MATH_SPECIAL_VALUES(X)                                  \
    X(exp, above, 0x1.62e42fefa39efp+9, plusInfinity)                 \
    X(exp, below, -0x1.74910d52d3051p+9, plusZero)                    \
    X(log, signBit, 0, nan)                                           \
    X(log, zero, 0, minusInfinity)                                    \
    X(log, infinite, 0, plusInfinity)                                 \
    X(sin, infinite, 0, nan)                                          \
    X(tan, infinite, 0, nan)

/*
 * X(name, draw, low, high): where the implementations turn, besides the ranges above: the long
 * sweeps draw ordinary inputs from both lists, with the draws of ZEVRA_MATH_ACCURACY.
 */
#define ZEVRA_MATH_TURNING_POINTS(X)                            \
    X(exp, uniform, -745.2, -708.3) /* subnormal results */     \
    X(exp, uniform, 709.0, 710.0)   /* n = 1024, overflow */    \
    X(log, uniform, 0.999999, 1.000001)                         \
    X(sin, signedMagnitudes, 0x1p-40, 0x1p81)                   \
    X(sin, nearHalfPeriods, -1e6, 1e6)                          \
    X(sin, signedMagnitudes, 0x1p17, 0x1.fffffffffffffp+1023)   \
    X(sin, signedMagnitudes, 524288.0, 524289.25) /* around the threshold of the exact reduction */ \
    X(tan, signedMagnitudes, 0x1p-40, 0x1p81)                   \
    X(tan, nearHalfPeriods, -1e6, 1e6)                          \
    X(tan, signedMagnitudes, 0x1p17, 0x1.fffffffffffffp+1023)   \
    X(tan, signedMagnitudes, 524288.0, 524289.25)

/*
 * The lane arithmetic of every function, for the C++ code that instantiates each over every lanes
 * type (tests/lanes/math_instances.h).
 */
#ifdef __cplusplus
#include "math/exp/exponential.h"
#include "math/log/logarithm.h"
#include "math/sin/sine.h"
#include "math/tan/tangent.h"
#endif

#endif
