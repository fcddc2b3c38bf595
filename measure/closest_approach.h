// SPDX-License-Identifier: BSD-3-Clause
// How close the doubles of each binade come to a multiple of pi/2: the arguments on which the
// reduction of sin and tan cancels most. tools/zevra-two-over-pi.cpp bounds the reduction's
// cancellation with it, and the accuracy test measures sin and tan on these hardest arguments.
//
// A double is x = q 2^E with an integer q < 2^53, so x * 2/pi = q a + (an integer), a being the
// fractional part of 2^E * 2/pi, and its distance to the nearest integer is that of q a. Among all
// q below the denominator of the next convergent of a's continued fraction, none comes closer to
// an integer than the denominator of the last convergent does (convergents are the best
// approximations of the second kind): the last convergent with a denominator below 2^53 gives the
// closest q of the exponent.
#pragma once

#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace zevra::measure {

struct Approach {
    int exponent;        // E
    uint64_t q;          // x = q 2^E, 0 < q < 2^53
    double log2Distance; // log2 |x * 2/pi - n|, n the nearest integer: in quarter periods
};

// The closest double of each exponent from lowest to highest, q 2^E for 0 < q < 2^53.
inline std::vector<Approach> closestApproaches(int lowest, int highest)
{
    constexpr mpfr_prec_t precision = 2000; // bits, for 2^E * 2/pi to far below its units at E = 971
    constexpr uint64_t limit = uint64_t(1) << 53;
    mpfr_t twoOverPi, a, x, term, distance;
    mpfr_inits2(precision, twoOverPi, a, x, term, distance, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(twoOverPi, MPFR_RNDN);
    mpfr_ui_div(twoOverPi, 2, twoOverPi, MPFR_RNDN);
    std::vector<Approach> approaches;
    for (int e = lowest; e <= highest; ++e) {
        mpfr_mul_2si(a, twoOverPi, e, MPFR_RNDN);
        mpfr_frac(a, a, MPFR_RNDN);
        // Convergents p/q of a = [0; c1, c2, ...]: q(k+1) = c(k+1) q(k) + q(k-1), likewise p.
        uint64_t previousP = 1, previousQ = 0, p = 0, q = 1;
        mpfr_set(x, a, MPFR_RNDN);
        for (;;) {
            mpfr_frac(x, x, MPFR_RNDN);
            mpfr_ui_div(x, 1, x, MPFR_RNDN);
            mpfr_trunc(term, x);
            if (mpfr_cmp_ui(term, limit) >= 0)
                break;
            const uint64_t c = mpfr_get_ui(term, MPFR_RNDZ);
            const unsigned __int128 nextQ = static_cast<unsigned __int128>(c) * q + previousQ;
            if (nextQ >= limit)
                break;
            const uint64_t nextP = c * p + previousP;
            previousP = p;
            previousQ = q;
            p = nextP;
            q = static_cast<uint64_t>(nextQ);
        }
        mpfr_mul_ui(distance, a, q, MPFR_RNDN);
        mpfr_sub_ui(distance, distance, p, MPFR_RNDN);
        long exponent2;
        const double mantissa = std::fabs(mpfr_get_d_2exp(&exponent2, distance, MPFR_RNDN));
        approaches.push_back({e, q, std::log2(mantissa) + double(exponent2)});
    }
    mpfr_clears(twoOverPi, a, x, term, distance, static_cast<mpfr_ptr>(nullptr));
    return approaches;
}

} // namespace zevra::measure
