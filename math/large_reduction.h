// The reduction of large arguments of sin and tan, written once in portable integer arithmetic
// and called by every implementation for the lanes that need it (math/large_reduction.cpp); the
// AVX2 and AVX-512 lanes take the same steps themselves (math/large_reduction_lanes.h).
//
// The three-part reduction by multiples of pi/2 (math/trigonometric.h) is exact while its first
// product n * P1 is: P1 has 35 significant bits, so the product of an n of up to 19 bits fits in
// a double's 53 while it stays below 2^19, which holds for every |n| <= 333772. n = 333773 is the
// first whose product is rounded, a rounding of up to 2^-34 in r, and from there on the error grows
// with n. THRESHOLD is the smallest double whose n is 333773: below it every result is that of the
// three-part reduction, at and above it (up to the largest double) that of this one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/constants.h"

namespace zevra::math::large_reduction {

// 524288.61698514968: x * 2/pi rounds to 333772.5 or less below it, and n = 333773 from it on.
inline constexpr uint64_t THRESHOLD_BITS = 0x412000013BE57A40;
inline constexpr double THRESHOLD = fromBits(THRESHOLD_BITS);

// One element at a time, the lanes look for a large argument by its exponent field alone: below
// that of 2^19, THRESHOLD's, the argument is below THRESHOLD and not a NaN or an infinity either.
inline constexpr double SCREEN = 0x1p19;

// For each of the count lanes whose x is finite and at least THRESHOLD in magnitude: r = x - n pi/2
// rounded to the nearest double (|r| <= pi/4), and t = SHIFT + (n modulo 4) as the three-part
// reduction leaves n in t, so that the quadrant is read from t's low bits as there. The other
// lanes are left as they are.
void reduceLanes(const double* x, double* t, double* r, std::size_t count);

} // namespace zevra::math::large_reduction
