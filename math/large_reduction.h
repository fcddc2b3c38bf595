// SPDX-License-Identifier: BSD-3-Clause
// The exact reduction of the arguments of sin and tan that the three-part reduction by multiples
// of pi/2 (math/trigonometric.h) does not reduce well enough, written once in portable integer
// arithmetic and called by every implementation for the lanes that need it
// (math/large_reduction.cpp); the AVX2 and AVX-512 lanes take the same steps themselves
// (math/large_reduction_lanes.h).
//
// The three-part reduction is exact in its first product n * P1 while that fits in a double: P1
// has 35 significant bits, so the product of an n of up to 19 bits fits in a double's 53 while it
// stays below 2^19, which holds for every |n| <= 333772. n = 333773 is the first whose product is
// rounded, a rounding of up to 2^-34 in r, and from there on the error grows with n. THRESHOLD is
// the smallest double whose n is 333773: at and above it (up to the largest double) every
// argument is reduced here.
//
// Below THRESHOLD the second product p2 = n * P2 is rounded for most n from 2^15 on (P2 has 38
// significant bits), by up to half its last place, and so is r = x - n pi/2 by as much. Beside an
// r whose exponent is at least p2's plus 4 that is at most 1/32 of a unit in r's last place, and r
// is within 0.5 + 1/32 units of x - n pi/2 (the error of the other parts is far smaller); but the
// doubles nearest to a multiple of pi/2 have an r far smaller than p2, and lose the bits of r that
// p2's rounding covers (sin(338380.94471825665) was 4.9 ulp off, tan(340770.12593122164) 27.9
// ulp). So an argument is reduced here too where, with 2^e and 2^f the exponent fields of r and
// p2 as doubles (2^e <= |r| < 2^(e + 1)), 2^e < NEAR_MULTIPLE (2^f - NEAR_MULTIPLE_FLOOR): for
// 2^f from 2^-24 on that bound is at least 2^(f + 4), at most 2^(f + 5); below, where |n| < 23255
// and p2 is exact (|x| < 36527), it is zero or less and holds for no r. The doubles nearest to a
// multiple below that lose no more than a hundredth of a unit in the last place of r to the other
// parts (the search for the worst arguments measures all of them). The exponent fields are
// compared as doubles: exact, whatever the rounding mode, and no NaN among them (a NaN's is +inf).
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

inline constexpr double NEAR_MULTIPLE = 32.0;
inline constexpr double NEAR_MULTIPLE_FLOOR = 0x1p-25;

// The lanes find no argument near a multiple of pi/2 below NEAR_MULTIPLE_SCREEN (and none is near
// there, where p2 is below 2^-24): a block of arguments below it is not checked.
inline constexpr double NEAR_MULTIPLE_SCREEN = 0x1p9;

// For each of the count lanes whose x is finite and either at least THRESHOLD in magnitude or,
// by the three-part reduction's t (SHIFT + n) and r that the lane holds, nearer to a multiple of
// pi/2 than its r can tell: r = x - n pi/2 rounded to the nearest double (|r| <= pi/4), and
// t = SHIFT + (n modulo 4) as the three-part reduction leaves n in t, so that the quadrant is read
// from t's low bits as there. The other lanes are left as they are.
void reduceLanes(const double* x, double* t, double* r, std::size_t count);

} // namespace zevra::math::large_reduction
