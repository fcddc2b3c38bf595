// SPDX-License-Identifier: BSD-3-Clause
// Every operation of a lanes type against the same operation of the scalar type, lane by lane,
// bit for bit, on the operands that tests/lanes_test.cpp draws: random values and the values where
// operations break (NaN payloads, signed zeros, infinities, subnormals, integer wrap-around, the
// signed 32-bit extremes).
//
// Each file under tests/lanes/ includes this header and is built for its lanes type's instruction
// set. Everything here has internal linkage and uses no library template, so that no copy of
// anything compiled for one instruction set is shared with code built for another.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "math/large_reduction_lanes.h"
#include "simd/scalar.h"
#include "tests/lanes/lanes_checks.h"

namespace {

using zevra::test::LanesInputs;
using zevra::test::LanesReport;

// The scalar type of the same rounding as L: a fused type's mulAdd rounds once.
template <class L>
using ScalarOf = std::conditional_t<L::fused, zevra::simd::ScalarFused, zevra::simd::Scalar>;

template <class To, class From>
To bitsAs(From from)
{
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

bool isNaN(uint64_t bits) { return (bits & 0x7FFFFFFFFFFFFFFF) > 0x7FF0000000000000; }

// A float's bits placed where a double's sign, exponent and quiet bit are, for sameResult.
uint64_t widened(float f)
{
    const uint32_t bits = bitsAs<uint32_t>(f);
    const uint64_t exponent = (bits & 0x7F800000) == 0x7F800000 ? 0x7FF0000000000000 : 0;
    return uint64_t(bits & 0x80000000) << 32 | uint64_t(bits & 0x7FFFFFFF) << 29 | exponent;
}

// Which NaN an operation on two NaNs gives is left open: compilers swap the operands of
// commutative operations. There any of the operands' NaNs, quieted, will do. The NaNs that meet
// may be made on the way: the product a * b of a multiply-add is a NaN of its own where it is
// invalid (infinity times zero), so it is a candidate beside a, b and c.
bool sameResult(uint64_t actual, uint64_t wanted, const uint64_t (&operands)[4], bool floatingPoint)
{
    if (actual == wanted)
        return true;
    int nans = 0;
    for (uint64_t operand : operands)
        nans += isNaN(operand);
    if (!floatingPoint || nans < 2 || !isNaN(actual))
        return false;
    for (uint64_t operand : operands)
        if (isNaN(operand) && actual == (operand | 0x0008000000000000))
            return true;
    return false;
}

void fail(LanesReport& report, const char* lanes, const char* operation, std::size_t lane, uint64_t actual, uint64_t wanted,
          const uint64_t (&operands)[5])
{
    if (report.count < LanesReport::kept) {
        LanesReport::Failure& failure = report.failures[report.count];
        failure = {lanes, operation, lane, actual, wanted, {}};
        std::memcpy(failure.operands, operands, sizeof operands);
    }
    ++report.count;
}

void expect(LanesReport& report, bool holds, const char* lanes, const char* what, std::size_t where)
{
    if (!holds)
        fail(report, lanes, what, where, 0, 0, {});
}

// The operands of one operation, in the registers of L.
template <class L_>
struct Operands {
    using L = L_;
    typename L::D a, b, c;
    typename L::I i, j;
};

template <class L>
typename L::D loadBits(const uint64_t* p)
{
    double values[L::lanes];
    std::memcpy(values, p, sizeof values);
    return L::loadUnaligned(values);
}

template <class L>
Operands<L> operandsAt(const LanesInputs& in, std::size_t at)
{
    return {loadBits<L>(&in.a[at]), loadBits<L>(&in.b[at]), loadBits<L>(&in.c[at]), L::bits(loadBits<L>(&in.i[at])),
            L::bits(loadBits<L>(&in.j[at]))};
}

// The bits of each lane of a result: a double vector, an integer vector or, in the scalar type,
// a comparison result (the SIMD types' masks are double vectors).
template <class L>
void storeBits(typename L::D r, uint64_t* out)
{
    double values[L::lanes];
    L::storeUnaligned(values, r);
    std::memcpy(out, values, sizeof values);
}

template <class L>
void storeBits(typename L::I r, uint64_t* out)
{
    storeBits<L>(L::fromBits(r), out);
}

template <class L>
void storeBits(bool mask, uint64_t* out)
{
    storeBits<L>(L::keepWhere(mask, L::integer(~uint64_t(0))), out);
}

// A mask register of AVX-512 (__mmask8), one bit per lane.
template <class L>
void storeBits(unsigned char mask, uint64_t* out)
{
    storeBits<L>(L::keepWhere(typename L::Mask(mask), L::integer(~uint64_t(0))), out);
}

// Applies `operation` to every group of input lanes with L, and to each lane alone with the
// scalar type, and compares. floatingPoint: the result is a double made from the doubles a, b, c.
template <class L, class Operation>
void compare(const LanesInputs& in, LanesReport& report, const char* lanes, const char* name, const Operation& operation,
             bool floatingPoint)
{
    using S = ScalarOf<L>;
    for (std::size_t at = 0; at + L::lanes <= LanesInputs::count; at += L::lanes) {
        uint64_t actual[L::lanes];
        storeBits<L>(operation(operandsAt<L>(in, at)), actual);
        for (std::size_t lane = 0; lane < L::lanes; ++lane) {
            const std::size_t k = at + lane;
            uint64_t wanted;
            storeBits<S>(operation(operandsAt<S>(in, k)), &wanted);
            const uint64_t product = bitsAs<uint64_t>(bitsAs<double>(in.a[k]) * bitsAs<double>(in.b[k]));
            if (!sameResult(actual[lane], wanted, {in.a[k], in.b[k], in.c[k], product}, floatingPoint))
                fail(report, lanes, name, lane, actual[lane], wanted, {in.a[k], in.b[k], in.c[k], in.i[k], in.j[k]});
        }
    }
}

// The same for float lanes, with operation(a, b, c) on L::F or on float.
template <class L, class Operation>
void compareFloats(const LanesInputs& in, LanesReport& report, const char* lanes, const char* name, const Operation& operation)
{
    using S = ScalarOf<L>;
    constexpr std::size_t n = sizeof(typename L::F) / sizeof(float);
    for (std::size_t at = 0; at + n <= LanesInputs::count; at += n) {
        float a[n], b[n], c[n], result[n];
        std::memcpy(a, &in.fa[at], sizeof a);
        std::memcpy(b, &in.fb[at], sizeof b);
        std::memcpy(c, &in.fc[at], sizeof c);
        L::storeUnaligned(result, operation(L::loadUnaligned(a), L::loadUnaligned(b), L::loadUnaligned(c)));
        for (std::size_t lane = 0; lane < n; ++lane) {
            const float wanted = operation(S::loadUnaligned(&a[lane]), S::loadUnaligned(&b[lane]), S::loadUnaligned(&c[lane]));
            const uint64_t product = widened(a[lane] * b[lane]);
            if (!sameResult(widened(result[lane]), widened(wanted),
                            {widened(a[lane]), widened(b[lane]), widened(c[lane]), product}, true))
                fail(report, lanes, name, lane, bitsAs<uint32_t>(result[lane]), bitsAs<uint32_t>(wanted),
                     {bitsAs<uint32_t>(a[lane]), bitsAs<uint32_t>(b[lane]), bitsAs<uint32_t>(c[lane])});
        }
    }
}

// The operations on double and 64-bit integer lanes, each an expression of the operands v.
#define ZEVRA_LANE_OPERATIONS(FLOATING, EXACT)                                                         \
    FLOATING(add, L::add(v.a, v.b))                                                                    \
    FLOATING(sub, L::sub(v.a, v.b))                                                                    \
    FLOATING(mul, L::mul(v.a, v.b))                                                                    \
    FLOATING(div, L::div(v.a, v.b))                                                                    \
    FLOATING(mulAdd, L::mulAdd(v.a, v.b, v.c))                                                         \
    EXACT(reciprocalEstimate, L::reciprocalEstimate(v.a))                                              \
    EXACT(bitAnd, L::bitAnd(v.a, v.b))                                                                 \
    EXACT(bitOr, L::bitOr(v.a, v.b))                                                                   \
    EXACT(bitXor, L::bitXor(v.a, v.b))                                                                 \
    EXACT(andNot, L::andNot(v.a, v.b))                                                                 \
    EXACT(bitAndIntegers, L::bitAnd(v.i, v.j))                                                         \
    EXACT(bitOrIntegers, L::bitOr(v.i, v.j))                                                           \
    EXACT(bitXorIntegers, L::bitXor(v.i, v.j))                                                         \
    EXACT(andNotIntegers, L::andNot(v.i, v.j))                                                         \
    EXACT(less, L::less(v.a, v.b))                                                                     \
    EXACT(lessEqual, L::lessEqual(v.a, v.b))                                                           \
    EXACT(greater, L::greater(v.a, v.b))                                                               \
    EXACT(greaterEqual, L::greaterEqual(v.a, v.b))                                                     \
    EXACT(equal, L::equal(v.a, v.b))                                                                   \
    EXACT(equalToItself, L::equal(v.a, v.a))                                                           \
    EXACT(notLess, L::notLess(v.a, v.b))                                                               \
    EXACT(isNaN, L::isNaN(v.a))                                                                        \
    EXACT(both, L::both(L::less(v.a, v.b), L::less(v.b, v.c)))                                         \
    EXACT(either, L::either(L::less(v.a, v.b), L::less(v.b, v.c)))                                     \
    EXACT(max, L::max(v.a, v.b))                                                                       \
    EXACT(select, L::select(L::less(v.a, v.b), v.a, v.c))                                              \
    EXACT(selectIntegers, L::select(L::less(v.a, v.b), v.i, v.j))                                      \
    EXACT(selectNegative, L::selectNegative(v.a, v.b, v.c))                                            \
    EXACT(keepWhere, L::keepWhere(L::greaterEqual(v.a, v.b), v.c))                                     \
    EXACT(keepWhereIntegers, L::keepWhere(L::greaterEqual(v.a, v.b), v.i))                             \
    EXACT(clearWhere, L::clearWhere(L::greaterEqual(v.a, v.b), v.c))                                   \
    EXACT(bits, L::bits(v.a))                                                                          \
    EXACT(fromBits, L::fromBits(v.i))                                                                  \
    EXACT(constant, L::add(L::constant(0.1), v.a))                                                     \
    EXACT(constantBits, L::constantBits(0x7FF0000000000001))                                           \
    EXACT(integer, L::add64(L::integer(0xFEDCBA9876543210), v.i))                                      \
    EXACT(shiftLeft1, L::template shiftLeft<1>(v.i))                                                   \
    EXACT(shiftLeft20, L::template shiftLeft<20>(v.i))                                                 \
    EXACT(shiftLeft52, L::template shiftLeft<52>(v.i))                                                 \
    EXACT(shiftLeft62, L::template shiftLeft<62>(v.i))                                                 \
    EXACT(shiftLeft63, L::template shiftLeft<63>(v.i))                                                 \
    EXACT(shiftRight20, L::template shiftRight<20>(v.i))                                               \
    EXACT(shiftRight52, L::template shiftRight<52>(v.i))                                               \
    EXACT(add64, L::add64(v.i, v.j))                                                                   \
    EXACT(sub64, L::sub64(v.i, v.j))                                                                   \
    EXACT(isZero64, L::isZero64(v.i))                                                                  \
    EXACT(add32, L::add32(v.i, v.j))                                                                   \
    EXACT(sub32, L::sub32(v.i, v.j))                                                                   \
    EXACT(min32, L::min32(v.i, v.j))                                                                   \
    EXACT(max32, L::max32(v.i, v.j))                                                                   \
    EXACT(upperToLower32, L::upperToLower32(v.a))                                                      \
    EXACT(blendUpper32, L::blendUpper32(v.a, v.b))                                                     \
    EXACT(barrier, [](auto d) { L::barrier(d); return d; }(v.a))

// The float lanes' arithmetic, each an expression of a, b, c.
#define ZEVRA_FLOAT_OPERATIONS(X)     \
    X(addFloats, L::add(a, b))        \
    X(subFloats, L::sub(a, b))        \
    X(mulFloats, L::mul(a, b))        \
    X(divFloats, L::div(a, b))        \
    X(mulAddFloats, L::mulAdd(a, b, c))

// Whether the bytes [from, to) of two buffers agree.
bool sameBytes(const unsigned char* a, const unsigned char* b, std::size_t from, std::size_t to)
{
    return std::memcmp(a + from, b + from, to - from) == 0;
}

// Loads and stores: whole vectors at every 8-byte offset, single elements at any address; the
// bytes around what a store writes stay as they were.
template <class L>
void checkMemory(const LanesInputs& in, LanesReport& report, const char* lanes)
{
    constexpr std::size_t width = L::lanes * sizeof(double), size = 128;
    alignas(64) unsigned char source[size], target[size], before[size];
    std::memcpy(source, in.a, size);
    std::memcpy(before, in.b, size);
    for (std::size_t offset = 0; offset < 32; offset += 8) {
        const double* from = reinterpret_cast<const double*>(source + offset);
        const std::size_t at = offset + 8, end = at + width;
        std::memcpy(target, before, size);
        L::storeUnaligned(reinterpret_cast<double*>(target + at), L::loadUnaligned(from));
        expect(report, std::memcmp(target + at, from, width) == 0 && sameBytes(target, before, 0, at) && sameBytes(target, before, end, size),
               lanes, "loadUnaligned, storeUnaligned", offset);
        if constexpr (requires(double* p, typename L::D d) { L::storeHalves(p, d); }) {
            std::memcpy(target, before, size);
            L::storeHalves(reinterpret_cast<double*>(target + at), L::loadUnaligned(from));
            expect(report, std::memcmp(target + at, from, width) == 0 && sameBytes(target, before, 0, at) && sameBytes(target, before, end, size),
                   lanes, "storeHalves", offset);
        }
        if (offset % width == 0) {
            std::memcpy(target, before, size);
            L::storeAligned(reinterpret_cast<double*>(target + offset), L::loadAligned(from));
            expect(report, std::memcmp(target + offset, from, width) == 0 && sameBytes(target, before, offset + width, size),
                   lanes, "loadAligned, storeAligned", offset);
        }
    }
    // One element at an address that is not a multiple of 8; the other lanes of loadOne are +0.
    for (std::size_t offset = 1; offset < 8; offset += 3) {
        std::memcpy(target, before, size);
        const typename L::D one = L::loadOne(reinterpret_cast<const double*>(source + offset));
        L::storeOne(reinterpret_cast<double*>(target + offset + 16), one);
        expect(report, std::memcmp(target + offset + 16, source + offset, 8) == 0 && sameBytes(target, before, 0, offset + 16) &&
                           sameBytes(target, before, offset + 24, size),
               lanes, "loadOne, storeOne", offset);
        uint64_t lanesOf[L::lanes];
        storeBits<L>(one, lanesOf);
        for (std::size_t lane = 1; lane < L::lanes; ++lane)
            expect(report, lanesOf[lane] == 0, lanes, "loadOne leaves +0.0 in lane", lane);
    }
}

// Horizontal sums and register halves, where the lanes type has them: each lane of the result is
// the scalar sum of the two input lanes that the instruction adds, within each 128-bit half.
template <class L>
void checkReductions(const LanesInputs& in, LanesReport& report, const char* lanes)
{
    using S = ScalarOf<L>;
    const auto same = [](uint64_t actual, uint64_t wanted) { return actual == wanted || (isNaN(actual) && isNaN(wanted)); };
    for (std::size_t at = 0; at + 16 <= LanesInputs::count; at += 16) {
        if constexpr (requires(typename L::F f) { L::horizontalAdd(f, f); }) {
            constexpr std::size_t n = sizeof(typename L::F) / sizeof(float);
            float a[n], b[n], sums[n];
            std::memcpy(a, &in.fa[at], sizeof a);
            std::memcpy(b, &in.fb[at], sizeof b);
            L::storeUnaligned(sums, L::horizontalAdd(L::loadUnaligned(a), L::loadUnaligned(b)));
            for (std::size_t lane = 0; lane < n; ++lane) { // a0 + a1, a2 + a3, b0 + b1, b2 + b3
                const float* from = lane % 4 < 2 ? a : b;
                const std::size_t first = lane / 4 * 4 + lane % 2 * 2;
                const float wanted = S::add(from[first], from[first + 1]);
                expect(report, same(widened(sums[lane]), widened(wanted)), lanes, "horizontalAdd of floats, lane", lane);
            }
        }
        if constexpr (requires(typename L::D d) { L::horizontalAdd(d, d); }) {
            double a[L::lanes], b[L::lanes], sums[L::lanes];
            std::memcpy(a, &in.a[at], sizeof a);
            std::memcpy(b, &in.b[at], sizeof b);
            L::storeUnaligned(sums, L::horizontalAdd(L::loadUnaligned(a), L::loadUnaligned(b)));
            for (std::size_t lane = 0; lane < L::lanes; ++lane) { // a0 + a1, b0 + b1
                const double* from = lane % 2 == 0 ? a : b;
                const double wanted = S::add(from[lane / 2 * 2], from[lane / 2 * 2 + 1]);
                expect(report, same(bitsAs<uint64_t>(sums[lane]), bitsAs<uint64_t>(wanted)), lanes, "horizontalAdd of doubles, lane", lane);
            }
        }
        // Lane 0 alone, for the peel and tail of a reduction: the scalar sum there, the other
        // lanes' bits as they were.
        if constexpr (requires(typename L::D d) { L::addToFirstLane(d, 0.0); }) {
            double a[L::lanes], sums[L::lanes], zeros[L::lanes];
            std::memcpy(a, &in.a[at], sizeof a);
            const double t = bitsAs<double>(in.b[at]);
            L::storeUnaligned(sums, L::addToFirstLane(L::loadUnaligned(a), t));
            L::storeUnaligned(zeros, L::template zero<double>());
            const bool kept = std::memcmp(sums + 1, a + 1, sizeof a - sizeof a[0]) == 0;
            expect(report, same(bitsAs<uint64_t>(sums[0]), bitsAs<uint64_t>(S::add(a[0], t))) && kept, lanes,
                   "addToFirstLane of doubles", at);
            expect(report, bitsAs<uint64_t>(L::firstLane(L::loadUnaligned(a))) == in.a[at], lanes, "firstLane of doubles", at);
            for (const double zero : zeros)
                expect(report, bitsAs<uint64_t>(zero) == 0, lanes, "zero of doubles", at);
        }
        if constexpr (requires(typename L::F f) { L::addToFirstLane(f, 0.0f); }) {
            constexpr std::size_t n = sizeof(typename L::F) / sizeof(float);
            float a[n], sums[n], zeros[n];
            std::memcpy(a, &in.fa[at], sizeof a);
            const float t = bitsAs<float>(in.fb[at]);
            L::storeUnaligned(sums, L::addToFirstLane(L::loadUnaligned(a), t));
            L::storeUnaligned(zeros, L::template zero<float>());
            const bool kept = std::memcmp(sums + 1, a + 1, sizeof a - sizeof a[0]) == 0;
            expect(report, same(widened(sums[0]), widened(S::add(a[0], t))) && kept, lanes, "addToFirstLane of floats", at);
            expect(report, bitsAs<uint32_t>(L::firstLane(L::loadUnaligned(a))) == bitsAs<uint32_t>(a[0]), lanes,
                   "firstLane of floats", at);
            for (const float zero : zeros)
                expect(report, bitsAs<uint32_t>(zero) == 0, lanes, "zero of floats", at);
        }
        if constexpr (requires(typename L::D d) { L::upperHalf(d); }) {
            double a[4], halves[4];
            float f[8], floatHalves[8];
            std::memcpy(a, &in.a[at], sizeof a);
            std::memcpy(f, &in.fa[at], sizeof f);
            _mm_storeu_pd(halves, L::lowerHalf(L::loadUnaligned(a)));
            _mm_storeu_pd(halves + 2, L::upperHalf(L::loadUnaligned(a)));
            _mm_storeu_ps(floatHalves, L::lowerHalf(L::loadUnaligned(f)));
            _mm_storeu_ps(floatHalves + 4, L::upperHalf(L::loadUnaligned(f)));
            expect(report, std::memcmp(a, halves, sizeof a) == 0 && std::memcmp(f, floatHalves, sizeof f) == 0, lanes,
                   "lowerHalf, upperHalf", at);
        }
    }
}

// Everything of lanes type Lanes: double, integer and float lanes, memory, reductions.
// The integer operations of the exact reduction in lanes against what they are defined to do,
// and the reduction itself against the scalar reduction (math/large_reduction.cpp), bit for bit:
// t and r of every operand a (then -a) that the reduction takes, at least THRESHOLD in magnitude
// and finite. The draws put magnitudes of every binade in every lane; the arguments where the
// rounding of r turns (the ties of its last bit, the closest approach to a multiple of pi/2) are
// the scalar reduction's own tests' (tests/large_reduction_test.cpp), which run here too.
template <class L>
void checkReductionInLanes(const LanesInputs& in, LanesReport& report, const char* lanes)
{
    namespace large = zevra::math::large_reduction;
    using I = typename L::I;
    for (std::size_t at = 0; at + L::lanes <= LanesInputs::count; at += L::lanes) {
        uint64_t counts[L::lanes], indices[L::lanes];
        for (std::size_t lane = 0; lane < L::lanes; ++lane) {
            counts[lane] = in.j[at + lane] % 80; // 64 and more too
            indices[lane] = in.j[at + lane] % (sizeof large::TWO_OVER_PI / sizeof large::TWO_OVER_PI[0]);
        }
        const I i = L::bits(loadBits<L>(&in.i[at])), j = L::bits(loadBits<L>(&in.j[at]));
        const I n = L::bits(loadBits<L>(counts)), index = L::bits(loadBits<L>(indices));
        uint64_t left[L::lanes], right[L::lanes], product[L::lanes], gathered[L::lanes];
        storeBits<L>(L::shiftLeftBy(i, n), left);
        storeBits<L>(L::shiftRightBy(i, n), right);
        storeBits<L>(L::mulLow32(i, j), product);
        storeBits<L>(L::gather(large::TWO_OVER_PI, index), gathered);
        for (std::size_t lane = 0; lane < L::lanes; ++lane) {
            const uint64_t a = in.i[at + lane], b = in.j[at + lane], count = counts[lane];
            const uint64_t operands[5] = {a, b, count, 0, 0};
            if (left[lane] != (count < 64 ? a << count : 0))
                fail(report, lanes, "shiftLeftBy", lane, left[lane], count < 64 ? a << count : 0, operands);
            if (right[lane] != (count < 64 ? a >> count : 0))
                fail(report, lanes, "shiftRightBy", lane, right[lane], count < 64 ? a >> count : 0, operands);
            if (product[lane] != (a & 0xFFFFFFFF) * (b & 0xFFFFFFFF))
                fail(report, lanes, "mulLow32", lane, product[lane], (a & 0xFFFFFFFF) * (b & 0xFFFFFFFF), operands);
            if (gathered[lane] != large::TWO_OVER_PI[indices[lane]])
                fail(report, lanes, "gather", lane, gathered[lane], large::TWO_OVER_PI[indices[lane]], operands);
        }

        const uint64_t signs[] = {0, uint64_t(1) << 63};
        for (const uint64_t sign : signs) {
            double x[L::lanes], t[L::lanes], r[L::lanes];
            for (std::size_t lane = 0; lane < L::lanes; ++lane) {
                const uint64_t magnitude = in.a[at + lane] & ~(uint64_t(1) << 63);
                const bool taken = magnitude >= large::THRESHOLD_BITS && magnitude < 0x7FF0000000000000;
                x[lane] = bitsAs<double>((taken ? magnitude : large::THRESHOLD_BITS) | sign);
                t[lane] = r[lane] = 0.0;
            }
            typename L::D laneT, laneR;
            zevra::math::ExactReductionInLanes<L>::reduce(L::loadUnaligned(x), laneT, laneR);
            uint64_t gotT[L::lanes], gotR[L::lanes];
            storeBits<L>(laneT, gotT);
            storeBits<L>(laneR, gotR);
            large::reduceLanes(x, t, r, L::lanes);
            for (std::size_t lane = 0; lane < L::lanes; ++lane) {
                const uint64_t operands[5] = {bitsAs<uint64_t>(x[lane]), 0, 0, 0, 0};
                if (gotT[lane] != bitsAs<uint64_t>(t[lane]))
                    fail(report, lanes, "exact reduction, t", lane, gotT[lane], bitsAs<uint64_t>(t[lane]), operands);
                if (gotR[lane] != bitsAs<uint64_t>(r[lane]))
                    fail(report, lanes, "exact reduction, r", lane, gotR[lane], bitsAs<uint64_t>(r[lane]), operands);
            }
        }
    }
}

template <class Lanes>
void checkLanes(const char* lanes, const LanesInputs& in, LanesReport& report)
{
#define ZEVRA_COMPARE(name, floatingPoint, ...)                                                       \
    compare<Lanes>(                                                                                    \
        in, report, lanes, #name,                                                                      \
        [](const auto& v) {                                                                            \
            using L = typename std::decay_t<decltype(v)>::L;                                           \
            return __VA_ARGS__;                                                                        \
        },                                                                                             \
        floatingPoint);
#define ZEVRA_FLOATING(name, ...) ZEVRA_COMPARE(name, true, __VA_ARGS__)
#define ZEVRA_EXACT(name, ...) ZEVRA_COMPARE(name, false, __VA_ARGS__)
    ZEVRA_LANE_OPERATIONS(ZEVRA_FLOATING, ZEVRA_EXACT)
#undef ZEVRA_FLOATING
#undef ZEVRA_EXACT
#undef ZEVRA_COMPARE
#define ZEVRA_FLOAT(name, ...)                                                                        \
    compareFloats<Lanes>(in, report, lanes, #name, [](auto a, auto b, auto c) {                       \
        using L = std::conditional_t<sizeof(a) == sizeof(float), ScalarOf<Lanes>, Lanes>;              \
        (void)c;                                                                                      \
        return __VA_ARGS__;                                                                           \
    });
    ZEVRA_FLOAT_OPERATIONS(ZEVRA_FLOAT)
#undef ZEVRA_FLOAT
    checkMemory<Lanes>(in, report, lanes);
    checkReductions<Lanes>(in, report, lanes);
    if constexpr (zevra::math::ReducesInLanes<Lanes>)
        checkReductionInLanes<Lanes>(in, report, lanes);
}

} // namespace
