// SPDX-License-Identifier: BSD-3-Clause
// The constants of the reduction of large arguments of sin and tan (math/large_reduction.cpp),
// written by tools/zevra-two-over-pi.cpp from MPFR's pi; the test TwoOverPiTable checks that this
// file is what it writes. Not to be edited by hand.
#pragma once

#include <cstdint>

namespace zevra::math::large_reduction {

// The bits of 2/pi, most significant first: word 0 holds the bits of weight 2^0 down to 2^-63,
// which are zero, word i the bits of weight 2^(-64(i - 1) - 1) down to 2^(-64 i).
constexpr uint64_t TWO_OVER_PI[20] = {
    0x0000000000000000, 0xA2F9836E4E441529, 0xFC2757D1F534DDC0, 0xDB6295993C439041,
    0xFE5163ABDEBBC561, 0xB7246E3A424DD2E0, 0x06492EEA09D1921C, 0xFE1DEB1CB129A73E,
    0xE88235F52EBB4484, 0xE99C7026B45F7E41, 0x3991D639835339F4, 0x9C845F8BBDF9283B,
    0x1FF897FFDE05980F, 0xEF2F118B5A0A6D1F, 0x6D367ECF27CB09B7, 0x4F463F669E5FEA2D,
    0x7527BAC7EBE5F17B, 0x3D0739F78A5292EA, 0x6BFB5FB11F8D5D08, 0x56033046FC7B6BAB,
};

// pi/2 * 2^127 rounded to an integer, in two words: 2^127 < PI_OVER_2 < 2^128.
constexpr uint64_t PI_OVER_2_UPPER = 0xC90FDAA22168C234;
constexpr uint64_t PI_OVER_2_LOWER = 0xC4C6628B80DC1CD1;

// No double of magnitude 2^-53 or more comes closer to a multiple of pi/2 than
// 2^-62 quarter periods: |x * 2/pi - n| >= 2^-62 for every such x and integer n.
// The closest is 6381956970095103 * 2^797, 2^-61.539 quarter periods away.
constexpr int CLOSEST_APPROACH_EXPONENT = -62;

} // namespace zevra::math::large_reduction
