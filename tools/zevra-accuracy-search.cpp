// SPDX-License-Identifier: BSD-3-Clause
// zevra-accuracy-search: looks for the arguments on which exp, log, sin and tan are least accurate,
// in every implementation that runs on this machine (the Bulldozer kernels as their FMA3 twins),
// and checks that each stays within the bound of every range of math/functions.h that holds it.
//
// Random arguments show the typical errors; the largest are rare, and lie where the arithmetic is
// weakest. So besides drawing from each range as the accuracy test does, the search draws densely
// where each function's error peaks (the regions below):
// - exp: the reduced argument r = x - n ln 2 near the ends of its interval, +-ln(2)/2, for every
//   n, where the polynomial's value and its rounding are largest; the subnormal results, which
//   are rounded twice; the last binade before the overflow.
// - log: the mantissa near the ends of its interval, sqrt(2)/2 and sqrt(2), in every binade; above
//   all just below sqrt(2)/2 and just above sqrt(2), where ln x = ln m -+ ln 2 cancels most and the
//   result is smaller than the polynomial whose rounding it carries; arguments near 1.
// - sin and tan: the reduced argument near +-pi/4, the ends of its interval, for |x| <= 10, for
//   |x| < 4e5 and up to 2^45, and beyond, where the exact reduction leaves it there.
// And two sets of sin and tan's arguments are not drawn but enumerated, each measured against MPFR:
// - near multiples of pi/2: for every k from 1 to 333772 (up to the threshold of the exact
//   reduction) the two doubles nearest to k pi/2 on either side, which the three-part reduction
//   leaves to the exact one from k = 23255 on, and the doubles around where it keeps its r again:
//   those on either side of that edge, and doubles drawn from the binades of r there, where the
//   rounding of the second part's product weighs most;
// - the doubles of every binade from 2^-1 up that come closest to a multiple of pi/2, with their
//   neighbours (measure/closest_approach.h).
//
// Every other argument is first measured against glibc's long double function (64 significant
// bits: its error, a few units of the 64th bit, is a thousandth of a double's ulp), and those that
// may be among the worst are measured against MPFR at 200 bits (measure/accuracy.h), which
// decides. The arguments come in chunks, each drawn from a seed of its own and spread over the
// threads: the outcome depends on neither their number nor their order, and a search with fewer
// arguments is the first part of one with more.
//
// --write FILE writes the worst arguments found, per range and implementation, as
// measure/worst_inputs.h; the accuracy test checks each of them on every implementation. The
// exit status is 1 if any argument breaks a bound, 2 for a wrong command line.
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "math/large_reduction.h"
#include "math/trigonometric.h"
#include "measure/accuracy.h"
#include "measure/closest_approach.h"
#include "tools/machine.h"
#include "tools/markdown.h"
#include "zevra.h"

namespace {
using namespace zevra::measure;
using namespace zevra::measure::accuracy;
using Random = std::mt19937_64;

const char usage[] =
    "Usage: zevra-accuracy-search [--inputs N] [--threads N] [--write FILE]\n"
    "\n"
    "Looks for the arguments on which every implementation of exp, log, sin and tan that runs on\n"
    "this machine is least accurate: N random arguments per function (default 2^24), drawn from\n"
    "its ranges and densely where its error peaks, measured against glibc's long double functions\n"
    "and the worst of them against MPFR; and for sin and tan the doubles nearest to every multiple\n"
    "of pi/2 below the threshold of the exact reduction and the doubles of every binade closest to\n"
    "one, all against MPFR. Prints the worst argument per range and implementation and per region,\n"
    "and exits with 1 if any breaks the bound of a range that holds it.\n"
    "\n"
    "  --inputs N    random arguments per function (at least 2^16; a multiple of 2^16 is used)\n"
    "  --threads N   threads (default 4)\n"
    "  --write FILE  write the worst arguments as measure/worst_inputs.h\n"
    "  --help        this text\n";

constexpr std::size_t chunkSize = std::size_t(1) << 16; // random arguments per chunk
constexpr std::size_t kept = 3;                          // worst arguments kept per range and implementation
constexpr double screenMargin = 0.02; // ulp: far more than the long double reference's error
constexpr double screenFloor = 0.5;   // ulp: no smaller error is measured against MPFR

constexpr double piOverTwo = 1.5707963267948966;
constexpr double largest = 0x1.fffffffffffffp+1023;

uint64_t bitsOf(double x) { return std::bit_cast<uint64_t>(x); }

double uniform(Random& random) { return double(random() >> 11) * 0x1p-53; } // [0, 1)

// An integer of [low, high].
int64_t integer(Random& random, int64_t low, int64_t high)
{
    return low + int64_t(random() % uint64_t(high - low + 1));
}

// A width of the dense sampling: near the end itself or a little farther in, at random.
double width(Random& random, double wide, double narrow) { return random() & 1 ? wide : narrow; }

// ------------------------------------------------------------------------------------------------
// The regions. A random region draws one argument at a time; an enumeration lists the arguments
// of one of its chunks.

// exp: x = (n +- 1/2) ln 2 and up to w inside, r near -+ln(2)/2, n from the subnormal results to
// the overflow.
double expReducedArgumentEnds(Random& random)
{
    for (;;) {
        const long double half = random() & 1 ? 0.5L : -0.5L;
        const long double end = (long double)integer(random, -1075, 1024) * 0.69314718055994530942L + half * 0.69314718055994530942L;
        const double x = double(end - half * 2 * (long double)(uniform(random) * width(random, 0x1p-6, 0x1p-24)));
        if (x > -745.1332191019411 && x < 709.782712893384)
            return x;
    }
}

// The same for n = -1, 0 and 1 only, |x| up to 1.
double expReducedArgumentEndsNearZero(Random& random)
{
    for (;;) {
        const long double half = random() & 1 ? 0.5L : -0.5L;
        const long double end = (long double)integer(random, -1, 1) * 0.69314718055994530942L + half * 0.69314718055994530942L;
        const double x = double(end - half * 2 * (long double)(uniform(random) * width(random, 0x1p-6, 0x1p-24)));
        if (std::fabs(x) <= 1)
            return x;
    }
}

double expSubnormalResults(Random& random) { return -745.1332191019411 + (745.1332191019411 - 708.3964185322641) * uniform(random); }

double expLastBinade(Random& random) { return 709.0 + 0.782712893384 * uniform(random); }

// log: the mantissa m of x = m 2^e near sqrt(2)/2 (from above) or sqrt(2) (from below), every e.
double logMantissaEnds(Random& random)
{
    const double w = uniform(random) * width(random, 0x1p-7, 0x1p-30);
    const double m = random() & 1 ? 0.70710678118654757 * (1 + w) : 1.4142135623730951 * (1 - w);
    return std::ldexp(m, int(integer(random, -1073, 1023)));
}

// Where ln x = ln m -+ ln 2 cancels: x below sqrt(2)/2, m = 2x near sqrt(2); x above sqrt(2), m = x/2
// near sqrt(2)/2.
double logBelowHalfOfSqrt2(Random& random) { return 0.70710678118654746 - 0.15 * uniform(random) * width(random, 1.0, 0x1p-10); }
double logAboveSqrt2(Random& random) { return 1.4142135623730951 + 0.3 * uniform(random) * width(random, 1.0, 0x1p-10); }
double logNearOne(Random& random) { return 1 + (2 * uniform(random) - 1) * 0x1p-8; }

// sin and tan: x = (n + 1/2) pi/2 -+ up to w, r near +-pi/4, for n in the given range.
double quarterEnd(Random& random, long double n)
{
    const double side = random() & 1 ? 1.0 : -1.0;
    return double((n + 0.5L) * 1.57079632679489661923L - side * uniform(random) * width(random, 0.05, 0x1p-20));
}

double trigQuarterEndsTo10(Random& random) { return quarterEnd(random, (long double)integer(random, -7, 6)); }
double trigQuarterEndsTo4e5(Random& random) { return quarterEnd(random, (long double)integer(random, -254648, 254647)); }
// n with a uniform exponent up to 2^44 (beyond, the doubles are too far apart to aim at pi/4),
// either sign.
double trigQuarterEndsTo2p45(Random& random)
{
    const long double n = std::ldexp((long double)(1 + uniform(random)), int(integer(random, 18, 43)));
    return quarterEnd(random, random() & 1 ? std::floor(n) : -std::floor(n) - 1);
}

// Beyond the threshold of the exact reduction: x with a uniform bit pattern in [low, high] and
// either sign, kept where that reduction leaves |r| above 0.75 (pi/4 = 0.785).
double reducedNearQuarter(Random& random, double low, double high)
{
    for (;;) {
        const double x = drawInput(Draw::signedMagnitudes, low, high, random);
        double t = 0, r = 0;
        zevra::math::large_reduction::reduceLanes(&x, &t, &r, 1);
        if (std::fabs(r) > 0.75)
            return x;
    }
}

// The double nearest to k pi/2 for k with a uniform exponent from 2^19 to 2^44, either sign:
// beyond the threshold, where the exact reduction leaves r tiny.
double trigNearLargeMultiples(Random& random)
{
    const long double k = std::floor(std::ldexp((long double)(1 + uniform(random)), int(integer(random, 19, 43))));
    const double x = double(k * 1.57079632679489661923L);
    return random() & 1 ? x : -x;
}

double trigLargeNearQuarter(Random& random) { return reducedNearQuarter(random, zevra::math::large_reduction::THRESHOLD, 1e22); }
double trigHugeNearQuarter(Random& random) { return reducedNearQuarter(random, 1e22, largest); }

// The largest k whose multiple the three-part reduction gives, and the chunks of the enumeration.
constexpr int64_t lastThreePartK = 333772;
constexpr int64_t kPerChunk = 1024;

// The doubles around k pi/2 for the ks of the chunk: the two nearest on either side; and where r
// leaves the exact reduction to the three-part one, at 2^(f + 4) or 2^(f + 5) for p2 = k P2 in
// [2^f, 2^(f + 1)) (math/large_reduction.h): the doubles on either side of both, and doubles drawn
// from the two binades of r from 2^(f + 4) on. For every sixteenth k the same below -k pi/2.
void nearMultiples(uint64_t chunk, std::vector<double>& xs)
{
    Random random(0x6e6561724d756c74 ^ chunk);
    mpfr_t multiple, y;
    mpfr_inits2(200, multiple, y, static_cast<mpfr_ptr>(nullptr));
    const int64_t first = int64_t(chunk) * kPerChunk + 1, last = std::min(first + kPerChunk - 1, lastThreePartK);
    for (int64_t k = first; k <= last; ++k) {
        mpfr_const_pi(multiple, MPFR_RNDN);
        mpfr_mul_si(multiple, multiple, long(k), MPFR_RNDN);
        mpfr_div_2ui(multiple, multiple, 1, MPFR_RNDN);
        const double below = mpfr_get_d(multiple, MPFR_RNDD), above = std::nextafter(below, INFINITY);
        std::vector<double> around = {std::nextafter(below, 0.0), below, above, std::nextafter(above, INFINITY)};
        const double p2 = double(k) * zevra::math::trigonometric::P2;
        for (const int e : {std::ilogb(p2) + 4, std::ilogb(p2) + 5})
            for (const int side : {1, -1}) {
                mpfr_set_d(y, std::ldexp(double(side), e), MPFR_RNDN);
                mpfr_add(y, multiple, y, MPFR_RNDN);
                const double edge = mpfr_get_d(y, side > 0 ? MPFR_RNDU : MPFR_RNDD);
                around.insert(around.end(), {std::nextafter(edge, -side * INFINITY), edge, std::nextafter(edge, side * INFINITY)});
                for (int i = 0; i < 4; ++i) {
                    mpfr_set_d(y, std::ldexp(side * (1 + uniform(random)), e), MPFR_RNDN);
                    mpfr_add(y, multiple, y, MPFR_RNDN);
                    around.push_back(mpfr_get_d(y, MPFR_RNDN));
                }
            }
        for (const double x : around) {
            xs.push_back(x);
            if (k % 16 == 0)
                xs.push_back(-x);
        }
    }
    mpfr_clears(multiple, y, static_cast<mpfr_ptr>(nullptr));
}

// The closest doubles of each binade to a multiple of pi/2, and four neighbours on either side,
// both signs, for 16 exponents a chunk from 2^-53 on (doubles from 2^-1 up, all that the exact
// reduction may take).
constexpr int lowestExponent = -53, highestExponent = 971, exponentsPerChunk = 16;

void closestToMultiples(uint64_t chunk, std::vector<double>& xs)
{
    const int from = lowestExponent + int(chunk) * exponentsPerChunk;
    const int to = std::min(from + exponentsPerChunk - 1, highestExponent);
    for (const Approach& approach : closestApproaches(from, to)) {
        double x = std::ldexp(double(approach.q), approach.exponent);
        for (int i = 0; i < 4; ++i)
            x = std::nextafter(x, 0.0);
        for (int i = 0; i < 9 && std::isfinite(x); ++i, x = std::nextafter(x, INFINITY))
            if (std::fabs(x) >= 0.5)
                xs.insert(xs.end(), {x, -x});
    }
}

struct Region {
    Function function;
    std::string name;
    double (*draw)(Random&);                               // a random region: one argument
    void (*enumerate)(uint64_t, std::vector<double>&);     // an enumeration: one chunk
    uint64_t chunks;                                       // of an enumeration
    const Range* range;                                    // a range's own draw
    double share;                                          // of the function's random arguments
};

std::vector<Region> regions()
{
    std::vector<Region> all;
    for (const Range& range : ranges)
        all.push_back({range.function, std::string("drawn from ") + range.label, nullptr, nullptr, 0, &range, 1});
    const auto random = [&](Function f, const char* name, double (*draw)(Random&), double share) {
        all.push_back({f, name, draw, nullptr, 0, nullptr, share});
    };
    random(Function::exp, "r near +-ln(2)/2, every n", expReducedArgumentEnds, 4);
    random(Function::exp, "r near +-ln(2)/2, |x| <= 1", expReducedArgumentEndsNearZero, 1);
    random(Function::exp, "subnormal results", expSubnormalResults, 1);
    random(Function::exp, "[709, 709.78]", expLastBinade, 1);
    random(Function::log, "mantissa near sqrt(2)/2 and sqrt(2), every binade", logMantissaEnds, 2);
    random(Function::log, "just below sqrt(2)/2", logBelowHalfOfSqrt2, 2);
    random(Function::log, "just above sqrt(2)", logAboveSqrt2, 2);
    random(Function::log, "1 -+ 2^-8", logNearOne, 1);
    for (const Function f : {Function::sin, Function::tan}) {
        random(f, "r near +-pi/4, |x| <= 10", trigQuarterEndsTo10, 3);
        random(f, "r near +-pi/4, |x| < 4e5", trigQuarterEndsTo4e5, 3);
        random(f, "r near +-pi/4, 4e5 < |x| < 2^45", trigQuarterEndsTo2p45, 1);
        random(f, "r near +-pi/4, 524288.6 < |x| <= 1e22", trigLargeNearQuarter, 1);
        random(f, "nearest to k pi/2, 2^19 <= k < 2^44", trigNearLargeMultiples, 1);
        random(f, "r near +-pi/4, 1e22 < |x| <= DBL_MAX", trigHugeNearQuarter, 1);
        all.push_back({f, "doubles near k pi/2, k <= 333772", nullptr, nearMultiples,
                       uint64_t((lastThreePartK + kPerChunk - 1) / kPerChunk), nullptr, 0});
        all.push_back({f, "closest to a multiple of pi/2, every binade", nullptr, closestToMultiples,
                       uint64_t((highestExponent - lowestExponent) / exponentsPerChunk + 1), nullptr, 0});
    }
    return all;
}

// ------------------------------------------------------------------------------------------------
// What is found.

struct Found {
    double x;
    double ulps;
};

// The worst arguments of one list, the largest error first (ties: the smaller bit pattern first,
// so that the list does not depend on the order of the search).
struct Worst {
    std::vector<Found> found;
    uint64_t measured = 0; // arguments with an ordinary result

    static bool before(const Found& a, const Found& b)
    {
        return a.ulps != b.ulps ? a.ulps > b.ulps : bitsOf(a.x) < bitsOf(b.x);
    }
    // The smallest error a newcomer needs, once the list is full.
    double entry() const { return found.size() < kept ? 0.0 : found.back().ulps; }
    void add(const Found& f)
    {
        for (const Found& g : found)
            if (bitsOf(g.x) == bitsOf(f.x))
                return;
        found.push_back(f);
        std::sort(found.begin(), found.end(), before);
        if (found.size() > kept)
            found.pop_back();
    }
    void merge(const Worst& other)
    {
        for (const Found& f : other.found)
            add(f);
        measured += other.measured;
    }
};

struct Results {
    std::size_t implementations;
    std::vector<Worst> byRange;  // [range][implementation]
    std::vector<Worst> byRegion; // [region][implementation]
    std::vector<uint64_t> inputs; // per region

    Results(std::size_t regionCount, std::size_t implementationCount)
        : implementations(implementationCount), byRange(std::size(ranges) * implementationCount),
          byRegion(regionCount * implementationCount), inputs(regionCount, 0)
    {
    }
    Worst& range(std::size_t r, std::size_t i) { return byRange[r * implementations + i]; }
    Worst& region(std::size_t r, std::size_t i) { return byRegion[r * implementations + i]; }
    void merge(const Results& other)
    {
        for (std::size_t i = 0; i < byRange.size(); ++i)
            byRange[i].merge(other.byRange[i]);
        for (std::size_t i = 0; i < byRegion.size(); ++i)
            byRegion[i].merge(other.byRegion[i]);
        for (std::size_t i = 0; i < inputs.size(); ++i)
            inputs[i] += other.inputs[i];
    }
};

// Every implementation of every function, in the order of mathExports, and each function's first
// in that list.
struct Implementations {
    std::vector<MathImplementation> all;
    std::vector<Function> functionOf;
    std::vector<std::size_t> firstOf;

    Implementations()
    {
        for (const MathExport& function : mathExports) {
            firstOf.push_back(all.size());
            for (MathImplementation& implementation : runnableImplementationsOf(function)) {
                all.push_back(std::move(implementation));
                functionOf.push_back(function.function);
            }
        }
        firstOf.push_back(all.size());
    }
};

// The long double value that screens an argument, and the exponent of its ulp as
// measure/accuracy.h counts it.
long double screeningValue(Function function, double x)
{
    const long double v = x;
    switch (function) {
    case Function::exp: return expl(v);
    case Function::log: return logl(v);
    case Function::sin: return sinl(v);
    case Function::tan: return tanl(v);
    }
    return 0;
}

int ulpExponentOf(long double value)
{
    if (value == 0)
        return -1074;
    int e;
    std::frexp(value, &e); // 2^(e-1) <= |value| < 2^e
    return std::max(e - 1, -1022) - 52;
}

// The ranges that hold x, as bits of their indices, among those of its function.
uint32_t rangesHolding(const std::vector<std::size_t>& ofFunction, double x)
{
    uint32_t held = 0;
    for (const std::size_t r : ofFunction)
        if (contains(ranges[r], x))
            held |= uint32_t(1) << r;
    return held;
}

static_assert(std::size(ranges) <= 32, "the ranges that hold an argument are the bits of a word");

template <class Each>
void eachRange(uint32_t held, Each each)
{
    for (; held != 0; held &= held - 1)
        each(std::size_t(std::countr_zero(held)));
}

// One chunk of one region: the arguments, their results in every implementation of the function,
// and those that may be among the worst measured against MPFR.
void searchChunk(const std::vector<Region>& all, std::size_t regionIndex, uint64_t chunk, const Implementations& implementations,
                 Results& results)
{
    const Region& region = all[regionIndex];
    std::vector<double> drawn;
    if (region.enumerate) {
        region.enumerate(chunk, drawn);
    } else {
        Random random(0x9E3779B97F4A7C15 * (regionIndex + 1) ^ (chunk * 0xD1B54A32D192ED03 + 0x5851F42D4C957F2D));
        drawn.resize(chunkSize);
        for (double& x : drawn)
            x = region.range ? drawInput(region.range->draw, region.range->low, region.range->high, random) : region.draw(random);
    }
    std::vector<double> xs;
    for (const double x : drawn)
        if (specialOf(region.function, x) == Special::none)
            xs.push_back(x);
    results.inputs[regionIndex] += xs.size();

    const std::size_t first = implementations.firstOf[std::size_t(region.function)];
    const std::size_t end = implementations.firstOf[std::size_t(region.function) + 1];
    std::vector<std::vector<double>> ys(end - first, std::vector<double>(xs.size()));
    for (std::size_t i = first; i < end; ++i)
        implementations.all[i].function(xs.data(), ys[i - first].data(), xs.size());

    // Which arguments to measure against MPFR: all of an enumeration; of a random region those
    // whose screened error in some implementation may reach a list of a range that holds them.
    std::vector<std::size_t> ofFunction;
    for (std::size_t r = 0; r < std::size(ranges); ++r)
        if (ranges[r].function == region.function)
            ofFunction.push_back(r);
    // The smallest error that may enter a list, per set of ranges that hold an argument.
    double regionEntry = std::numeric_limits<double>::infinity();
    std::vector<double> rangeEntry(std::size(ranges), std::numeric_limits<double>::infinity());
    for (std::size_t i = first; i < end; ++i) {
        regionEntry = std::min(regionEntry, results.region(regionIndex, i).entry());
        for (const std::size_t r : ofFunction)
            rangeEntry[r] = std::min(rangeEntry[r], results.range(r, i).entry());
    }
    std::vector<std::size_t> candidates;
    std::vector<uint32_t> held(xs.size());
    for (std::size_t n = 0; n < xs.size(); ++n) {
        held[n] = rangesHolding(ofFunction, xs[n]);
        if (region.enumerate) {
            candidates.push_back(n);
            continue;
        }
        const long double value = screeningValue(region.function, xs[n]);
        const int ulpExponent = ulpExponentOf(value);
        double needed = regionEntry;
        eachRange(held[n], [&](std::size_t r) { needed = std::min(needed, rangeEntry[r]); });
        needed = std::max(needed - screenMargin, screenFloor);
        for (std::size_t i = first; i < end; ++i) {
            const double y = ys[i - first][n];
            const long double off = std::isfinite(y) ? std::fabs(std::ldexp((long double)y - value, -ulpExponent)) : INFINITY;
            if (off >= needed) {
                candidates.push_back(n);
                break;
            }
        }
    }
    std::vector<double> candidateXs;
    for (const std::size_t n : candidates)
        candidateXs.push_back(xs[n]);
    const std::vector<Input> exact = exactValues(region.function, candidateXs);
    for (std::size_t i = first; i < end; ++i) {
        results.region(regionIndex, i).measured += xs.size();
        for (std::size_t n = 0; n < xs.size(); ++n)
            eachRange(held[n], [&](std::size_t r) { ++results.range(r, i).measured; });
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const std::size_t n = candidates[c];
            const Found found{xs[n], double(ulpsOff(exact[c], ys[i - first][n]))};
            results.region(regionIndex, i).add(found);
            eachRange(held[n], [&](std::size_t r) { results.range(r, i).add(found); });
        }
    }
}


std::string format(const char* pattern, auto... values)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// measure/worst_inputs.h: per range and implementation the worst arguments, those equal to an
// earlier implementation's (the same argument with the same error) left out.
std::string worstInputsHeader(Results& results, const Implementations& implementations, uint64_t randomPerFunction)
{
    std::string out =
        "// SPDX-License-Identifier: BSD-3-Clause\n"
        "// The worst arguments found by tools/zevra-accuracy-search, per range of math/functions.h and\n"
        "// implementation: X(function, range, implementation, x, error in ulps against MPFR), the\n"
        "// largest error first; an argument that an earlier implementation has with the same error is\n"
        "// not repeated. The accuracy test measures every implementation on every one of them. Written\n"
        "// by the search, not by hand:\n"
        "//\n"
        "//     zevra-accuracy-search --inputs " + std::to_string(randomPerFunction) + " --write measure/worst_inputs.h\n"
        "//\n"
        "// on " + zevra::machine::line() + ".\n"
        "#ifndef ZEVRA_MEASURE_WORST_INPUTS_H\n"
        "#define ZEVRA_MEASURE_WORST_INPUTS_H\n"
        "\n"
        "#define ZEVRA_MATH_WORST_INPUTS(X) \\\n";
    std::vector<std::string> lines;
    for (std::size_t r = 0; r < std::size(ranges); ++r) {
        const Function function = ranges[r].function;
        std::vector<Found> listed;
        for (std::size_t i = implementations.firstOf[std::size_t(function)]; i < implementations.firstOf[std::size_t(function) + 1]; ++i)
            for (const Found& found : results.range(r, i).found) {
                if (std::any_of(listed.begin(), listed.end(), [&](const Found& f) {
                        return bitsOf(f.x) == bitsOf(found.x) && format("%.3f", f.ulps) == format("%.3f", found.ulps);
                    }))
                    continue;
                listed.push_back(found);
                lines.push_back(format("    X(%s, %s, %s, %a, %.3f)", exportOf(function).name, quoted(ranges[r].label).c_str(),
                                       quoted(implementations.all[i].name).c_str(), found.x, found.ulps));
            }
    }
    for (const std::string& line : lines)
        out += line + " \\\n";
    out += "\n#endif\n";
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    uint64_t randomPerFunction = uint64_t(1) << 24;
    unsigned threads = 4;
    std::string writePath;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (i + 1 == argc || (option != "--inputs" && option != "--threads" && option != "--write")) {
            std::fputs(usage, stderr);
            return 2;
        }
        const std::string value = argv[++i];
        if (option == "--write") {
            writePath = value;
            continue;
        }
        char* end = nullptr;
        const unsigned long long number = std::strtoull(value.c_str(), &end, 0);
        if (*end != '\0' || number == 0) {
            std::fputs(usage, stderr);
            return 2;
        }
        if (option == "--inputs")
            randomPerFunction = std::max<uint64_t>(number / chunkSize, 1) * chunkSize;
        else
            threads = unsigned(number);
    }
    zevLibrary_Init();

    const std::vector<Region> all = regions();
    const Implementations implementations;

    // The work: every chunk of every enumeration, and of each function's random regions their
    // shares of its random arguments, the chunks of all regions interleaved.
    struct Work {
        std::size_t region;
        uint64_t chunk;
    };
    std::vector<Work> work;
    std::vector<uint64_t> chunksOf(all.size(), 0);
    for (std::size_t r = 0; r < all.size(); ++r) {
        if (all[r].enumerate) {
            chunksOf[r] = all[r].chunks;
            continue;
        }
        double total = 0;
        for (const Region& region : all)
            if (region.function == all[r].function && !region.enumerate)
                total += region.share;
        chunksOf[r] = std::max<uint64_t>(1, uint64_t(std::llround(double(randomPerFunction / chunkSize) * all[r].share / total)));
    }
    for (uint64_t chunk = 0;; ++chunk) {
        bool any = false;
        for (std::size_t r = 0; r < all.size(); ++r)
            if (chunk < chunksOf[r]) {
                work.push_back({r, chunk});
                any = true;
            }
        if (!any)
            break;
    }

    Results results(all.size(), implementations.all.size());
    std::atomic<std::size_t> next{0}, done{0};
    std::mutex mutex;
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            Results local(all.size(), implementations.all.size());
            for (std::size_t w; (w = next.fetch_add(1)) < work.size();) {
                searchChunk(all, work[w].region, work[w].chunk, implementations, local);
                const std::size_t finished = done.fetch_add(1) + 1;
                if (finished % 256 == 0) {
                    std::lock_guard<std::mutex> lock(mutex);
                    std::fprintf(stderr, "zevra-accuracy-search: %zu of %zu chunks\n", finished, work.size());
                }
            }
            std::lock_guard<std::mutex> lock(mutex);
            results.merge(local);
        });
    for (std::thread& thread : pool)
        thread.join();

    // The report: per range and implementation, then per region, the worst arguments.
    bool broken = false;
    std::printf("zevra-accuracy-search: %llu random arguments per function, on %s\n",
                static_cast<unsigned long long>(randomPerFunction), zevra::machine::line().c_str());
    for (std::size_t r = 0; r < std::size(ranges); ++r) {
        const Range& range = ranges[r];
        const Function function = range.function;
        std::printf("\n%s on %s, bound %g ulp:\n", exportOf(function).name, range.label, range.bound);
        for (std::size_t i = implementations.firstOf[std::size_t(function)]; i < implementations.firstOf[std::size_t(function) + 1]; ++i) {
            const Worst& worst = results.range(r, i);
            std::printf("  %-28s %12llu arguments", implementations.all[i].name.c_str(), static_cast<unsigned long long>(worst.measured));
            for (const Found& found : worst.found)
                std::printf("  %.3f at %.17g", found.ulps, found.x);
            std::printf("\n");
            for (const Found& found : worst.found)
                if (range.bound && !(found.ulps <= range.bound)) {
                    std::printf("  BOUND BROKEN: %s(%.17g) is %.3f ulp off in %s, above %g\n", exportOf(function).name, found.x,
                                found.ulps, implementations.all[i].name.c_str(), range.bound);
                    broken = true;
                }
        }
    }
    std::printf("\nper region, the worst argument of any implementation:\n");
    for (std::size_t g = 0; g < all.size(); ++g) {
        Found worst{0, -1};
        std::string where;
        for (std::size_t i = implementations.firstOf[std::size_t(all[g].function)];
             i < implementations.firstOf[std::size_t(all[g].function) + 1]; ++i)
            for (const Found& found : results.region(g, i).found)
                if (Worst::before(found, worst)) {
                    worst = found;
                    where = implementations.all[i].name;
                }
        std::printf("  %-4s %-52s %12llu arguments, worst %.3f ulp at %.17g (%s)\n", exportOf(all[g].function).name,
                    all[g].name.c_str(), static_cast<unsigned long long>(results.inputs[g]), worst.ulps, worst.x, where.c_str());
    }

    if (!writePath.empty() &&
        !zevra::markdown::writeFile("zevra-accuracy-search", writePath, worstInputsHeader(results, implementations, randomPerFunction)))
        return 1;
    if (broken)
        std::printf("\nzevra-accuracy-search: some bound is broken\n");
    return broken ? 1 : 0;
}
