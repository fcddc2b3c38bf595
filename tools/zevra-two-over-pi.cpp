// SPDX-License-Identifier: BSD-3-Clause
// zevra-two-over-pi: writes math/two_over_pi.h, the constants of the reduction of large arguments
// of sin and tan (math/large_reduction.cpp), from MPFR's pi:
//
// - the bits of 2/pi, 64 to a word, as many as the largest double needs;
// - pi/2 rounded to 128 bits;
// - a lower bound on how close x * 2/pi comes to an integer for any double x at or above 2^-53
//   (which includes every argument of that reduction, all above pi/4): the cancellation that the
//   width of its window of 2/pi must outlast.
//
// The bound is the closest of the closest approaches of measure/closest_approach.h, one per
// exponent, from the continued fractions of 2/pi's fractional parts.
//
// `--check FILE` compares the text with FILE instead of writing it: the test TwoOverPiTable runs
// it on the committed header.
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "measure/closest_approach.h"

namespace {

constexpr mpfr_prec_t precision = 2000; // bits: 2/pi to far beyond the last bit of the table
constexpr int words = 20;               // word 0 zero (the bits of weight 2^0 and above), then 19 of 2/pi
constexpr int lowestExponent = -53, highestExponent = 971; // 2^-1 = 2^52 * 2^-53 up to the largest double

const char usage[] = "Usage: zevra-two-over-pi [--check FILE]\n"
                     "\n"
                     "Writes math/two_over_pi.h to standard output, or compares it with FILE.\n";

std::string hex64(uint64_t word)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(word));
    return text;
}

// The next 64 bits of v in [0, 1) as an integer; v keeps the rest. Both steps are exact.
uint64_t nextWord(mpfr_t v)
{
    mpfr_mul_2ui(v, v, 64, MPFR_RNDN);
    mpfr_t whole;
    mpfr_init2(whole, precision);
    mpfr_trunc(whole, v);
    const uint64_t word = mpfr_get_ui(whole, MPFR_RNDZ);
    mpfr_sub(v, v, whole, MPFR_RNDN);
    mpfr_clear(whole);
    return word;
}

// What is left of 2/pi after the table, in [0, 1): the words are 2/pi's own, not only those of
// MPFR's value at this precision, as long as the rest is farther from 0 and from 1 than the
// value's error, which could otherwise carry into the last word.
void requireNoCarry(const mpfr_t rest)
{
    mpfr_t complement;
    mpfr_init2(complement, precision);
    mpfr_ui_sub(complement, 1, rest, MPFR_RNDN);
    const bool safe = mpfr_cmp_si_2exp(rest, 1, -400) > 0 && mpfr_cmp_si_2exp(complement, 1, -400) > 0;
    mpfr_clear(complement);
    if (!safe) {
        std::fputs("zevra-two-over-pi: the bits of 2/pi after the table are too close to a carry\n", stderr);
        std::exit(1);
    }
}

std::string header()
{
    mpfr_t pi, twoOverPi, piOverTwo;
    mpfr_inits2(precision, pi, twoOverPi, piOverTwo, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(pi, MPFR_RNDN);
    mpfr_ui_div(twoOverPi, 2, pi, MPFR_RNDN);
    mpfr_div_2ui(piOverTwo, pi, 1, MPFR_RNDN);

    std::ostringstream out;
    out << "// SPDX-License-Identifier: BSD-3-Clause\n"
           "// The constants of the reduction of large arguments of sin and tan (math/large_reduction.cpp),\n"
           "// written by tools/zevra-two-over-pi.cpp from MPFR's pi; the test TwoOverPiTable checks that this\n"
           "// file is what it writes. Not to be edited by hand.\n"
           "#pragma once\n"
           "\n"
           "#include <cstdint>\n"
           "\n"
           "namespace zevra::math::large_reduction {\n"
           "\n"
           "// The bits of 2/pi, most significant first: word 0 holds the bits of weight 2^0 down to 2^-63,\n"
           "// which are zero, word i the bits of weight 2^(-64(i - 1) - 1) down to 2^(-64 i).\n"
           "constexpr uint64_t TWO_OVER_PI[" << words << "] = {\n";
    mpfr_t rest;
    mpfr_init2(rest, precision);
    mpfr_set(rest, twoOverPi, MPFR_RNDN);
    for (int i = 0; i < words; ++i) {
        const uint64_t word = i == 0 ? 0 : nextWord(rest);
        out << (i % 4 == 0 ? "    " : " ") << hex64(word) << "," << (i % 4 == 3 || i == words - 1 ? "\n" : "");
    }
    out << "};\n";
    requireNoCarry(rest);

    // pi/2 * 2^127, rounded to the nearest integer: the upper word, then the lower.
    mpfr_mul_2ui(rest, piOverTwo, 127, MPFR_RNDN);
    mpfr_round(rest, rest);
    mpfr_div_2ui(rest, rest, 128, MPFR_RNDN);
    const uint64_t upper = nextWord(rest), lower = nextWord(rest);
    if (!mpfr_zero_p(rest)) {
        std::fputs("zevra-two-over-pi: pi/2 * 2^127 did not round to an integer\n", stderr);
        std::exit(1);
    }
    out << "\n"
           "// pi/2 * 2^127 rounded to an integer, in two words: 2^127 < PI_OVER_2 < 2^128.\n"
           "constexpr uint64_t PI_OVER_2_UPPER = " << hex64(upper) << ";\n"
           "constexpr uint64_t PI_OVER_2_LOWER = " << hex64(lower) << ";\n";

    zevra::measure::Approach closest{0, 0, 0.0};
    for (const zevra::measure::Approach& approach : zevra::measure::closestApproaches(lowestExponent, highestExponent))
        if (closest.q == 0 || approach.log2Distance < closest.log2Distance)
            closest = approach;
    const int bound = int(std::floor(closest.log2Distance));
    char closestText[64];
    std::snprintf(closestText, sizeof closestText, "%llu * 2^%d, 2^%.3f", static_cast<unsigned long long>(closest.q),
                  closest.exponent, closest.log2Distance);
    out << "\n"
           "// No double of magnitude 2^" << lowestExponent << " or more comes closer to a multiple of pi/2 than\n"
           "// 2^" << bound << " quarter periods: |x * 2/pi - n| >= 2^" << bound << " for every such x and integer n.\n"
           "// The closest is " << closestText << " quarter periods away.\n"
           "constexpr int CLOSEST_APPROACH_EXPONENT = " << bound << ";\n"
           "\n"
           "} // namespace zevra::math::large_reduction\n";
    mpfr_clears(pi, twoOverPi, piOverTwo, rest, static_cast<mpfr_ptr>(nullptr));
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    const std::string text = header();
    if (argc == 1) {
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        std::ifstream file(argv[2], std::ios::binary);
        const std::string committed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!file.eof() && !file) {
            std::fprintf(stderr, "zevra-two-over-pi: cannot read %s\n", argv[2]);
            return 1;
        }
        if (committed != text) {
            std::fprintf(stderr, "zevra-two-over-pi: %s is not what MPFR gives; it should read:\n%s", argv[2], text.c_str());
            return 1;
        }
        return 0;
    }
    std::fputs(usage, stderr);
    return 2;
}
