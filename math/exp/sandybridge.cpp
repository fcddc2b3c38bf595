// SPDX-License-Identifier: BSD-3-Clause
// e^x for Intel Sandy Bridge: four AVX lanes, blocks of 8 vectors (32 elements) from a 32-byte
// boundary; the integer steps of the scale factors run on the two 128-bit halves of each vector,
// since AVX has no 256-bit integer operations, and each vector is stored as two 16-byte halves,
// which costs Sandy Bridge far less than a 32-byte store across a cache line. Against the
// reference (exp::sandyBridge): NaNs are carried through the arithmetic, which quiets a
// signalling one; every other input gives the reference's bits.
#include "math/exp/exponential.h"
#include "math/walk.h"
#include "simd/avx.h"

namespace zevra::sandybridge {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Exp_V64f_V64f, (math::Blocks{.vectors = 8, .alignment = 32, .halves = true}),
                          math::Exponential<simd::Avx, math::exp::sandyBridge>)

} // namespace zevra::sandybridge
