// SPDX-License-Identifier: BSD-3-Clause
// The lanes types: the scalar type's operations on values whose results are known, every other
// type's operations against the scalar ones lane by lane (tests/lanes/lanes_check.h).
// lanes_objects_test.cpp reads the objects the lanes and the FMA3 twins are built into.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "library/dispatch.h"
#include "library/dispatch_tables.h"
#include "simd/scalar.h"
#include "tests/lanes/lanes_checks.h"
#include "measure/fma3_twins.h"
#include "measure/this_machine.h"

namespace {
using zevra::simd::Scalar;
using zevra::simd::ScalarFused;

// Bit patterns are the common currency of these tests: compared as doubles, a NaN would differ
// from itself and -0.0 would equal 0.0, so a wrong sign or NaN payload could not be judged.
double fromBits(uint64_t bits) { return std::bit_cast<double>(bits); }
uint64_t bitsOf(double value) { return std::bit_cast<uint64_t>(value); }

// The scalar type defines what every lanes type does lane by lane, so its own operations are
// checked on results worked out by hand: 32-bit halves wrap and compare signed, each on its own.
TEST(ScalarLanes, OperationsGiveTheirDefinedResults)
{
    // Both sides are held as 64-bit integers so that one table fits every kind of result: doubles
    // go through bitsOf, and a comparison's outcome converts to 0 or 1.
    struct Case {
        const char* operation;
        uint64_t result, wanted;
    };
    // The square of 2^-30 is 2^-60, far less than the 2^-53 between 1 and the next double below
    // it, so a product rounded on its own loses it, while 1 + tiny and 1 - tiny are themselves
    // exact.
    const double tiny = std::ldexp(1.0, -30);
    // In the add32 row the lower halves give 0x7FFFFFFF + 1 = 0x80000000 and the upper ones
    // 0xFFFFFFFF + 1 = 0 with the carry dropped; a carry or borrow leaking between the halves
    // would change the wanted value.
    const Case cases[] = {
        {"add32 wraps each half", Scalar::add32(0xFFFFFFFF7FFFFFFF, 0x0000000100000001), 0x0000000080000000},
        {"sub32 wraps each half", Scalar::sub32(0x0000000080000000, 0x0000000100000001), 0xFFFFFFFF7FFFFFFF},
        {"min32 is signed", Scalar::min32(0x800000007FFFFFFF, 0x7FFFFFFF80000000), 0x8000000080000000},
        {"max32 is signed", Scalar::max32(0x800000007FFFFFFF, 0x7FFFFFFF80000000), 0x7FFFFFFF7FFFFFFF},
        {"add64 carries across the halves", Scalar::add64(0x00000000FFFFFFFF, 1), 0x0000000100000000},
        {"isZero64 of a half", Scalar::isZero64(0xFFFFFFFF00000000), 0},
        {"isZero64 of zero", Scalar::isZero64(0), 1},
        {"shiftRight is logical", Scalar::shiftRight<52>(0xFFF0000000000000), 0xFFF},
        {"upperToLower32", bitsOf(Scalar::upperToLower32(fromBits(0x1234567889ABCDEF))), 0x1234567812345678},
        {"blendUpper32", bitsOf(Scalar::blendUpper32(fromBits(0x1111111122222222), fromBits(0x3333333344444444))), 0x3333333322222222},
        {"selectNegative of -0", bitsOf(Scalar::selectNegative(-0.0, 1.0, 2.0)), bitsOf(1.0)},
        {"selectNegative of a NaN with the sign bit", bitsOf(Scalar::selectNegative(fromBits(0xFFF8000000000001), 1.0, 2.0)), bitsOf(1.0)},
        {"notLess of a NaN", Scalar::notLess(fromBits(0x7FF8000000000000), 1.0), 1},
        {"less of a NaN", Scalar::less(fromBits(0x7FF8000000000000), 1.0), 0},
        {"keepWhere", bitsOf(Scalar::keepWhere(false, -3.0)), 0},
        {"clearWhere", bitsOf(Scalar::clearWhere(false, -3.0)), bitsOf(-3.0)},
        {"andNot clears the bits of its first operand", bitsOf(Scalar::andNot(-0.0, -3.0)), bitsOf(3.0)},
        {"a signalling NaN keeps its bits", bitsOf(Scalar::constantBits(0x7FF0000000000001)), 0x7FF0000000000001},
        // (1 + 2^-30)(1 - 2^-30) - 1 = -2^-60: rounded first, the product is 1 and the sum 0.
        {"mulAdd rounds twice", bitsOf(Scalar::mulAdd(1 + tiny, 1 - tiny, -1.0)), 0},
        {"the fused mulAdd rounds once", bitsOf(ScalarFused::mulAdd(1 + tiny, 1 - tiny, -1.0)), bitsOf(-std::ldexp(1.0, -60))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.wanted) << c.operation << std::hex << ": 0x" << c.result << ", not 0x" << c.wanted;
}

// Random bit patterns, one in four an edge value; as doubles random bits are mostly huge or
// tiny, so one in four is drawn from a few units either side of zero, where sums and products
// round.
template <class T, std::size_t n, std::size_t edges>
void fillPatterns(T (&values)[n], uint64_t seed, const T (&edgeValues)[edges], bool ordinary)
{
    // The seed alone decides the sequence, which the standard fixes for this generator, so a
    // failure comes back with the same operands on the next run.
    std::mt19937_64 random(seed);
    for (T& value : values) {
        // Choices 2 and 3 take raw random bits; without ordinary, choice 1 does too, making that
        // three in four.
        const uint64_t choice = random() % 4;
        // Both ordinary branches compile for either width, hence the casts to T, and sizeof(T)
        // picks the one that runs. A 64-bit integer scaled by 2^-61, or a 32-bit one by 2^-29,
        // lands between -4 and 4.
        if (choice == 0)
            value = edgeValues[random() % edges];
        else if (choice == 1 && ordinary && sizeof(T) == 8)
            value = T(bitsOf(std::ldexp(double(int64_t(random())), -61)));
        else if (choice == 1 && ordinary)
            value = T(std::bit_cast<uint32_t>(std::ldexp(float(int32_t(random())), -29)));
        else
            value = T(random());
    }
}

// Every lanes type is checked on these same operands, built at the first call and kept until the
// program ends, so the reference stays valid throughout the tests.
const zevra::test::LanesInputs& lanesInputs()
{
    static const auto inputs = [] {
        constexpr uint64_t doubles[] = {
            0x0000000000000000, 0x8000000000000000, 0x3FF0000000000000, 0xBFF0000000000000, 0x7FF0000000000000,
            0xFFF0000000000000, 0x7FF8000000000000, 0xFFF8000000000000, 0x7FF0000000000001, 0xFFF4000000000123,
            0x7FFFFFFFFFFFFFFF, 0x0000000000000001, 0x800FFFFFFFFFFFFF, 0x0010000000000000, 0x7FEFFFFFFFFFFFFF,
            0x3FF6A09E667F3BCD, 0x4338000000000000, 0x41F8000000000000, 0xC0874910D52D3051, 0x40862E42FEFA39EF};
        // The halves are paired with like and unlike signs, as in 0x7FFFFFFF80000000, whose upper
        // half is positive and lower half negative: an operation that treats the two as one
        // number, or as unsigned, shows up.
        constexpr uint64_t integers[] = {
            0x0000000000000000, 0x0000000000000001, 0xFFFFFFFFFFFFFFFF, 0x7FFFFFFF7FFFFFFF, 0x8000000080000000,
            0x7FFFFFFF80000000, 0x800000007FFFFFFF, 0x00000000FFFFFFFF, 0xFFFFFFFF00000000, 0x8000000000000000,
            0x7FFFFFFFFFFFFFFF, 0x3FF0000000000000, 0xC020000000000000, 0x0000000100000000, 0xFFFFFFFF80000000};
        constexpr uint32_t floats[] = {0x00000000, 0x80000000, 0x3F800000, 0x7F800000, 0xFF800000, 0x7FC00000, 0x7F800001,
                                       0xFFC01234, 0x00000001, 0x807FFFFF, 0x00800000, 0x7F7FFFFF, 0x4B000000, 0x33800000};
        // The arrays take 4096 * 52 bytes, about 208 KiB, so they live on the heap, not on the
        // stack.
        auto in = std::make_unique<zevra::test::LanesInputs>();
        // Each array needs its own seed: with the same seed and edge values, a and b would be
        // equal in every lane, and operand mix-ups would go unseen.
        fillPatterns(in->a, 1, doubles, true);
        fillPatterns(in->b, 2, doubles, true);
        fillPatterns(in->c, 3, doubles, true);
        fillPatterns(in->i, 4, integers, false);
        fillPatterns(in->j, 5, integers, false);
        fillPatterns(in->fa, 6, floats, true);
        fillPatterns(in->fb, 7, floats, true);
        fillPatterns(in->fc, 8, floats, true);
        return in;
    }();
    return *inputs;
}

struct LanesType {
    const char* name;
    const char* needs; // what __builtin_cpu_supports must report for its file to run
    zevra::test::LanesCheck* check;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LanesType; otherwise the parameter would be printed as raw bytes.
void PrintTo(const LanesType& type, std::ostream* out) { *out << type.name; }

// The needs column follows the flags a file is built with, not the lanes type, since the compiler
// may use those instructions anywhere in it. A new row here is enough to run the test on another
// type.
const LanesType lanesTypes[] = {
    {"Sse2", "sse2", zevra::test::checkSse2Lanes},
    {"Sse3", "sse4.1", zevra::test::checkSse3Lanes}, // built with -msse4.1
    {"Sse4_1", "sse4.1", zevra::test::checkSse4_1Lanes},
    {"Avx", "avx", zevra::test::checkAvxLanes},
    {"Avx2", "avx2", zevra::test::checkAvx2Lanes},
    {"Avx512", "avx512", zevra::test::checkAvx512Lanes},
    {"AvxFma_Fma3Twin", "fma", zevra::bulldozer_fma3::checkAvxFmaLanes},
};

class Lanes : public ::testing::TestWithParam<LanesType> {};

TEST_P(Lanes, EveryOperationMatchesTheScalarOperationLaneByLane)
{
    // This must come before the check is called: on a processor without the instructions, the call
    // could end the whole test program with an illegal instruction.
    if (!zevra::measure::thisMachineRuns(GetParam().needs))
        GTEST_SKIP() << "this machine lacks " << GetParam().needs;
    // Only count starts with a value; the failures array is left unset, so no entry at or beyond
    // count may be read.
    zevra::test::LanesReport report;
    GetParam().check(lanesInputs(), report);
    // The count may exceed the entries kept: with 25 failures, 20 are printed here and the final
    // expectation still reports 25.
    for (std::size_t k = 0; k < std::min(report.count, report.kept); ++k) {
        const auto& failure = report.failures[k];
        // The lane is written before std::hex takes effect, so it reads as decimal and the bit
        // patterns after it as hexadecimal.
        ADD_FAILURE() << failure.lanes << "::" << failure.operation << " " << failure.lane << std::hex << ": 0x" << failure.actual
                      << ", the scalar operation 0x" << failure.wanted << "; operands 0x" << failure.operands[0] << " 0x"
                      << failure.operands[1] << " 0x" << failure.operands[2] << " 0x" << failure.operands[3] << " 0x"
                      << failure.operands[4];
    }
    EXPECT_EQ(report.count, 0u) << "failures in all";
}

// The name ends the test's full name, as in
// EveryType/Lanes.EveryOperationMatchesTheScalarOperationLaneByLane/Avx2, so names in the table
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryType, Lanes, ::testing::ValuesIn(lanesTypes),
                         [](const ::testing::TestParamInfo<LanesType>& info) { return std::string(info.param.name); });

} // namespace
