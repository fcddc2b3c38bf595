// SPDX-License-Identifier: BSD-3-Clause
// Every row of the dispatch tables of the Math functions against an element-by-element model of
// its arithmetic (tests/support/math_row_models.h), bit for bit: the reference's for the rows that
// give its results, and the kernels' own where they differ (Nehalem's overflow at EXP_MAX, the
// quieted NaNs, the mantissa boundary at SQRT2, the NaNs of log per path, the fused arithmetic and
// the reciprocal division of the Bulldozer kernels). A Bulldozer row runs its FMA3 twin.
//
// Each implementation gets 2^20 inputs (random mixtures and uniform ranges) in one array aligned
// for its blocks, the same from an address that is not a multiple of 8 (one element at a time
// throughout), and in place; then every length around its blocks with the input at every 8-byte
// offset modulo 64, against guard pages, in place or not; then the values the functions are
// known to give. The rows come from the tables and their walks from the kernels' files, so a new
// row is tested as soon as it is in its table: against the reference's results, unless the table
// of models (tests/support/math_row_models.h) gives it a model of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "tests/support/guarded_memory.h"
#include "tests/support/math_inputs.h"
#include "tests/support/math_row_models.h"

namespace {
using namespace zevra::test;
using zevra::measure::thisMachineRuns;
using namespace zevra::rows;
using zevra::RowKind;
using namespace zevra::test::math_rows;
using Implementation = MathRow;

uint64_t bits(double value) { return std::bit_cast<uint64_t>(value); }

const std::vector<Implementation>& implementations() { return mathRows(); }

// The models' results on a set of inputs, each computed once and shared by every row that has
// the model.
class Expected {
public:
    explicit Expected(std::vector<double> inputs) : inputs_(std::move(inputs)) {}
    const std::vector<double>& inputs() const { return inputs_; }
    const std::vector<uint64_t>& of(Model* model)
    {
        std::vector<uint64_t>& results = results_[model];
        if (results.empty())
            for (double x : inputs_)
                results.push_back(bits(model(x)));
        return results;
    }

private:
    std::vector<double> inputs_;
    std::map<Model*, std::vector<uint64_t>> results_;
};

// Compares the results of one call, read as bytes (they may lie at any address), with the models.
class Checker {
public:
    Checker(const Implementation& implementation, Expected& expected)
        : implementation_(implementation), inputs_(expected.inputs()),
          oneAtATime_(expected.of(implementation.model->oneAtATime)), blocks_(expected.of(implementation.model->blocks))
    {
    }

    // results[i] is the result of inputs[from + i]; x is where the input array lay.
    bool check(const void* x, const void* results, std::size_t from, std::size_t length, const std::string& how)
    {
        const Phases phases = phasesOf(x, length, *implementation_.model);
        for (std::size_t i = 0; i < length; ++i) {
            uint64_t got;
            std::memcpy(&got, static_cast<const unsigned char*>(results) + i * sizeof(double), sizeof got);
            const bool inBlock = phases.inBlock(i);
            const uint64_t wanted = (inBlock ? blocks_ : oneAtATime_)[from + i];
            if (!sameResult(*implementation_.model, got, wanted)) {
                ADD_FAILURE() << implementation_.name << ", " << how << ", length " << length << ", element " << i
                              << (inBlock ? " (in a block)" : " (one at a time)") << std::hex << ": f(0x" << bits(inputs_[from + i])
                              << ") = 0x" << got << ", the model gives 0x" << wanted;
                return ++failures_ < 10;
            }
        }
        return true;
    }

private:
    const Implementation& implementation_;
    const std::vector<double>& inputs_;
    const std::vector<uint64_t>& oneAtATime_;
    const std::vector<uint64_t>& blocks_;
    int failures_ = 0;
};

// The values named where the functions turn, for the placement sweep: the special values, the
// thresholds of exp and their neighbours, mantissas at SQRT2, subnormals, multiples of pi/2 and
// huge arguments.
std::vector<double> sweepInputs()
{
    std::vector<double> inputs = mathInputs(4096, 2024);
    const uint64_t named[] = {
        0, 0x8000000000000000, 0x7FF0000000000000, 0xFFF0000000000000, 0x7FF8000000000000, 0xFFF8000000000000,
        0x7FF0000000000001, 0xFFF8000000000001, 0x40862E42FEFA39EF, 0x40862E42FEFA39F0, 0xC0874910D52D3051,
        0xC0874910D52D3052, 0x4026A09E667F3BCD, 0x3FF6A09E667F3BCD, 0x0008000000000000, 0x0000000000000001,
        0x000FFFFFFFFFFFFF, 0x0010000000000000, 0x7FEFFFFFFFFFFFFF, 0x3FF921FB54442D18, 0xBFF921FB54442D18,
        0x44B0F6EC4B8A4B8E, 0x7E37E43C8800759C, 0xBFF0000000000000, 0x3FCC076C88738ED0, 0x3FF46C91019CDFBE,
    };
    for (std::size_t i = 0; i < inputs.size(); i += 3)
        inputs[i] = std::bit_cast<double>(named[(i / 3) % std::size(named)]);
    return inputs;
}

// 2^20 inputs in stretches of 1024: the mixture of tests/support/math_inputs.h, which puts a
// special value or a subnormal into nearly every block, and uniform ranges of ordinary inputs,
// which fill whole blocks: exp's [EXP_MIN, EXP_MAX], positive normal numbers of every magnitude,
// and a few dozen periods of sin and tan.
std::vector<double> bulkInputs()
{
    constexpr std::size_t count = std::size_t(1) << 20, stretch = 1024;
    std::vector<double> inputs = mathInputs(count, 4321);
    std::mt19937_64 random(8765);
    const auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    for (std::size_t from = stretch; from < count; from += 2 * stretch)
        for (std::size_t i = from; i < from + stretch; ++i)
            switch (from / (2 * stretch) % 3) {
            case 0: inputs[i] = uniform(-745.1332191019411, 709.782712893384); break;
            case 1: inputs[i] = std::exp(uniform(-708.0, 709.0)); break;
            default: inputs[i] = uniform(-100.0, 100.0); break;
            }
    return inputs;
}

class MathKernels : public ::testing::Test {
protected:
    static Expected& bulk()
    {
        static Expected expected(bulkInputs());
        return expected;
    }
    static Expected& sweep()
    {
        static Expected expected(sweepInputs());
        return expected;
    }
};

// The rows that run here; every Math row's implementation must state its walk.
std::vector<const Implementation*> runnable()
{
    std::vector<const Implementation*> result;
    for (const Implementation& implementation : implementations()) {
        if (!implementation.model) {
            ADD_FAILURE() << implementation.name << ": its implementation states no walk (ZEVRA_MATH_IMPLEMENTATION)";
            continue;
        }
        if (implementation.function)
            result.push_back(&implementation);
        else if (implementation.kind == &BulldozerFMA4 && thisMachineRuns("fma"))
            ADD_FAILURE() << implementation.name << " has no FMA3 twin";
    }
    return result;
}

TEST_F(MathKernels, EveryRowGivesItsModelsBitsOnAMillionInputs)
{
    const std::size_t count = bulk().inputs().size();
    GuardedBuffer xBuffer(count * sizeof(double) + 64), resultBuffer(count * sizeof(double) + 64);
    for (const Implementation* implementation : runnable()) {
        Checker checker(*implementation, bulk());
        const std::vector<double>& inputs = bulk().inputs();
        describeCrash("%s, %zu inputs", implementation->name.c_str(), count);

        // Aligned for the blocks: all but a short tail in them.
        std::span<double> x = xBuffer.place<double>(count, 0, Side::start);
        std::span<double> result = resultBuffer.place<double>(count, 8, Side::start);
        std::memcpy(x.data(), inputs.data(), x.size_bytes());
        ASSERT_EQ(implementation->function(x.data(), result.data(), count), zevStatusOk);
        if (!checker.check(x.data(), result.data(), 0, count, "aligned input") ||
            std::memcmp(x.data(), inputs.data(), x.size_bytes()) != 0)
            continue;

        // From an address that is not a multiple of 8: one element at a time, every one of them.
        const std::span<unsigned char> bytes = xBuffer.place<unsigned char>(count * sizeof(double), 4, Side::start);
        std::memcpy(bytes.data(), inputs.data(), bytes.size());
        const auto* misaligned = reinterpret_cast<const zev64f*>(bytes.data());
        ASSERT_EQ(implementation->function(misaligned, result.data(), count), zevStatusOk);
        if (!checker.check(misaligned, result.data(), 0, count, "input at an address 4 modulo 8"))
            continue;

        // In place, with a head of three elements.
        std::span<double> both = xBuffer.place<double>(count + 3, 0, Side::start).subspan(3);
        std::memcpy(both.data(), inputs.data(), both.size_bytes());
        ASSERT_EQ(implementation->function(both.data(), both.data(), count), zevStatusOk);
        checker.check(both.data(), both.data(), 0, count, "in place");
        EXPECT_TRUE(xBuffer.untouchedOutside() && resultBuffer.untouchedOutside()) << implementation->name;
    }
}

// sin and tan find a large argument, or one too near a multiple of pi/2 for the three-part
// reduction, in any lane of any vector of a block, whatever the others hold, and then give every
// element of the block its model's bits: each of the values below in turn at every position of
// two blocks of ordinary arguments. The values: large arguments from the threshold of the exact
// reduction up, the double below the threshold and 2^17 (which the blocks look at twice but
// reduce in three parts), the doubles nearest to 46512 pi/2 and 215420 pi/2, the double nearest to
// pi/2 (whose second product is exact, and which the blocks reduce in three parts), an infinity
// and a NaN.
TEST_F(MathKernels, ALargeOrNearlyHalfPeriodArgumentAnywhereInABlockIsReducedExactly)
{
    const double odd[] = {0x1.000013be57a4p+19, -1.0e22, 0x1.fffffffffffffp+1023, -0x1.000013be57a3fp+19, 0x1p17,
                          1.5707963267948966, -73060.878751884232, 338380.94471825665,
                          -INFINITY, std::bit_cast<double>(uint64_t(0x7FF8000000000000))};
    std::mt19937_64 random(99);
    for (const Implementation* implementation : runnable()) {
        const RowModel& model = *implementation->model;
        if (std::string(model.exportName) != Sin && std::string(model.exportName) != Tan)
            continue;
        const std::size_t length = 2 * model.block;
        alignas(64) double x[128], result[128];
        ASSERT_LE(length, std::size(x));
        std::vector<double> ordinary(length);
        for (double& value : ordinary)
            value = std::uniform_real_distribution<double>(-100.0, 100.0)(random);
        int failures = 0;
        for (const double value : odd)
            for (std::size_t at = 0; at < length && failures < 10; ++at) {
                std::copy(ordinary.begin(), ordinary.end(), x);
                x[at] = value;
                implementation->function(x, result, length);
                for (std::size_t i = 0; i < length; ++i) {
                    const uint64_t wanted = bits(model.blocks(x[i]));
                    if (!sameResult(model, bits(result[i]), wanted) && failures++ < 10)
                        ADD_FAILURE() << implementation->name << std::hex << ", 0x" << bits(value) << std::dec << " at " << at
                                      << ": element " << i << std::hex << ", f(0x" << bits(x[i]) << ") = 0x" << bits(result[i])
                                      << ", the model gives 0x" << wanted;
                }
            }
    }
}

// Whole blocks of arguments near multiples of pi/2 (the doubles nearest to k pi/2 for k from 23255,
// where the second product of the three-part reduction is first rounded, to the threshold), which
// the AVX2 and AVX-512 rows reduce exactly in packed vectors of their lanes, give their model's
// bits, on their own and among ordinary arguments.
TEST_F(MathKernels, BlocksOfArgumentsNearMultiplesOfAHalfPeriodAreReducedExactly)
{
    std::mt19937_64 random(7);
    std::vector<double> near(4096);
    for (double& value : near) {
        const long double k = static_cast<long double>(std::uniform_int_distribution<int>(23255, 333772)(random));
        value = static_cast<double>(k * 1.5707963267948966192313216916397514L) * (random() & 1 ? 1 : -1);
    }
    for (const Implementation* implementation : runnable()) {
        const RowModel& model = *implementation->model;
        if (std::string(model.exportName) != Sin && std::string(model.exportName) != Tan)
            continue;
        std::vector<double> x = near, result(near.size());
        for (std::size_t i = near.size() / 2; i < near.size(); i += 3)
            x[i] = std::uniform_real_distribution<double>(-100.0, 100.0)(random);
        ASSERT_EQ(implementation->function(x.data(), result.data(), x.size()), zevStatusOk);
        int failures = 0;
        for (std::size_t i = 0; i < x.size() && failures < 10; ++i) {
            const uint64_t wanted = bits(model.blocks(x[i]));
            if (!sameResult(model, bits(result[i]), wanted))
                ++failures, ADD_FAILURE() << implementation->name << ": element " << i << std::hex << ", f(0x" << bits(x[i])
                                          << ") = 0x" << bits(result[i]) << ", the model gives 0x" << wanted;
        }
    }
}

TEST_F(MathKernels, EveryElementIsRightWhereverItLiesInTheWalk)
{
    const std::vector<double>& inputs = sweep().inputs();
    GuardedBuffer xBuffer, resultBuffer;
    for (const Implementation* implementation : runnable()) {
        Checker checker(*implementation, sweep());
        const RowModel& model = *implementation->model;
        MathFunction* const f = implementation->function;
        EXPECT_EQ(f(nullptr, nullptr, 0), zevStatusOk) << implementation->name;

        // Past three blocks after the longest head, and a tail: every group of vectors after the
        // blocks of a walk with partial vectors, each size of its last vector.
        const std::size_t longest = 3 * model.block + model.alignment / 8 + 2;
        constexpr std::size_t phases = 8; // every 8-byte offset modulo 64, the widest vectors' boundary
        bool right = true;
        for (std::size_t length = 0; right && length <= longest; ++length) {
            for (std::size_t phase = 0; right && phase < phases; ++phase) {
                const std::size_t from = (length * 131 + phase * 37) % (inputs.size() - length);
                const std::span<const double> values(&inputs[from], length);
                describeCrash("%s, length %zu, input at %zu bytes past a 64-byte boundary", implementation->name.c_str(), length,
                              8 * phase);
                const std::string where = "input " + std::to_string(8 * phase) + " bytes past a 64-byte boundary";

                // The input 8 * phase bytes after the leading guard page (which lies on a page
                // boundary), the result at another phase.
                std::span<double> x = xBuffer.place<double>(length + phase, 0, Side::start).subspan(phase);
                const std::size_t resultPhase = (phase + 1) % phases;
                std::span<double> result = resultBuffer.place<double>(length + resultPhase, 0, Side::start).subspan(resultPhase);
                if (length != 0)
                    std::memcpy(x.data(), values.data(), values.size_bytes());
                ASSERT_EQ(f(x.data(), result.data(), length), zevStatusOk);
                right = checker.check(x.data(), result.data(), from, length, where) &&
                        (length == 0 || std::memcmp(x.data(), values.data(), values.size_bytes()) == 0);

                // The same in place.
                x = xBuffer.place<double>(length + phase, 0, Side::start).subspan(phase);
                if (length != 0)
                    std::memcpy(x.data(), values.data(), values.size_bytes());
                ASSERT_EQ(f(x.data(), x.data(), length), zevStatusOk);
                right = right && checker.check(x.data(), x.data(), from, length, where + ", in place");
                ASSERT_TRUE(xBuffer.untouchedOutside() && resultBuffer.untouchedOutside())
                    << implementation->name << ", length " << length << ", " << where << ": memory outside the arrays written";
            }
            const std::size_t from = (length * 71) % (inputs.size() - length);
            const std::span<const double> values(&inputs[from], length);
            if (length == 0)
                continue;

            // Against the trailing guard page, in place and not: the last element touches it.
            const std::size_t end = length % 2 == 0 ? 0 : 8;
            std::span<double> x = xBuffer.place<double>(length, end, Side::end);
            std::span<double> result = resultBuffer.place<double>(length, end, Side::end);
            std::memcpy(x.data(), values.data(), values.size_bytes());
            ASSERT_EQ(f(x.data(), result.data(), length), zevStatusOk);
            right = right && checker.check(x.data(), result.data(), from, length, "against the trailing guard");
            ASSERT_EQ(f(x.data(), x.data(), length), zevStatusOk);
            right = right && checker.check(x.data(), x.data(), from, length, "in place against the trailing guard");
            ASSERT_TRUE(xBuffer.touchesGuard(Side::end) && resultBuffer.touchesGuard(Side::end));

            // From an address that is not a multiple of 8.
            const std::span<unsigned char> bytes = xBuffer.place<unsigned char>(length * sizeof(double), 12, Side::start);
            std::memcpy(bytes.data(), values.data(), bytes.size());
            const auto* misaligned = reinterpret_cast<const zev64f*>(bytes.data());
            ASSERT_EQ(f(misaligned, result.data(), length), zevStatusOk);
            right = right && checker.check(misaligned, result.data(), from, length, "input at an address 12 modulo 16");
            ASSERT_TRUE(xBuffer.untouchedOutside() && resultBuffer.untouchedOutside())
                << implementation->name << ", length " << length << ": memory outside the arrays written";
        }
    }
}

// The results the functions are known to give, per implementation: the reference's (which the
// portable rows in AVX2 lanes share, and every row of a kind without a column of its own),
// Nehalem's, Sandy Bridge's, Bulldozer's; for the 4-lane kernels' blocks, where they differ from
// their one-element path.
constexpr uint64_t anyNaN = 0xFFFFFFFFFFFFFFFF;
constexpr uint64_t sameAsOneElement = 0xFFFFFFFFFFFFFFFE;
constexpr uint64_t asReference = 0xFFFFFFFFFFFFFFFD; // a kind whose known results are the reference's
constexpr uint64_t inf = 0x7FF0000000000000, minusInf = 0xFFF0000000000000;
constexpr uint64_t QNAN = 0x7FF8000000000000, DEFAULT_NAN = 0xFFF8000000000000;

struct Known {
    const char* exportName;
    uint64_t input;
    uint64_t reference, nehalem, sandyBridge, bulldozer;
    uint64_t fourLaneBlocks = sameAsOneElement;
};

constexpr uint64_t b(double value) { return std::bit_cast<uint64_t>(value); }

const Known knownValues[] = {
    {Exp, b(0.0), 0x3FF0000000000000, 0x3FF0000000000000, 0x3FF0000000000000, 0x3FF0000000000000},
    {Exp, b(-0.0), 0x3FF0000000000000, 0x3FF0000000000000, 0x3FF0000000000000, 0x3FF0000000000000},
    {Exp, b(1.0), 0x4005BF0A8B14576A, 0x4005BF0A8B14576A, 0x4005BF0A8B14576A, 0x4005BF0A8B14576A},
    {Exp, 0x3FCC076C88738ED0, 0x3FF3EAB59B40ECAE, 0x3FF3EAB59B40ECAE, 0x3FF3EAB59B40ECAE, 0x3FF3EAB59B40ECAF},
    {Exp, b(709.5), 0x7FE81E9B4B52D0C9, 0x7FE81E9B4B52D0C9, 0x7FE81E9B4B52D0C9, 0x7FE81E9B4B52D0C9}, // n = 1024
    {Exp, 0x40862E42FEFA39EF, 0x7FEFFFFFFFFFFF2A, inf, 0x7FEFFFFFFFFFFF2A, 0x7FEFFFFFFFFFFF2A},      // EXP_MAX
    {Exp, 0x40862E42FEFA39F0, inf, inf, inf, inf},
    {Exp, b(1.0e10), inf, inf, inf, inf},
    {Exp, inf, inf, inf, inf, inf},
    {Exp, b(-708.4), 0x000FF15B469EDF89, 0x000FF15B469EDF89, 0x000FF15B469EDF89, 0x000FF15B469EDF89},
    {Exp, b(-745.0), 1, 1, 1, 1},
    {Exp, 0xC0874910D52D3051, 1, 1, 1, 1}, // EXP_MIN
    {Exp, 0xC0874910D52D3052, 0, 0, 0, 0},
    {Exp, b(-1.0e10), 0, 0, 0, 0},
    {Exp, minusInf, 0, 0, 0, 0},
    {Exp, QNAN, QNAN, QNAN, QNAN, QNAN},
    {Exp, DEFAULT_NAN, DEFAULT_NAN, DEFAULT_NAN, DEFAULT_NAN, DEFAULT_NAN},
    {Exp, 0x7FF0000000000001, 0x7FF0000000000001, 0x7FF8000000000001, 0x7FF8000000000001, 0x7FF8000000000001},

    {Log, b(1.0), 0, 0, 0, 0},
    {Log, b(2.0), 0x3FE62E42FEFA39EF, 0x3FE62E42FEFA39EF, 0x3FE62E42FEFA39EF, 0x3FE62E42FEFA39EF},
    {Log, b(0.5), 0xBFE62E42FEFA39EF, 0xBFE62E42FEFA39EF, 0xBFE62E42FEFA39EF, 0xBFE62E42FEFA39EF},
    {Log, b(10.0), 0x40026BB1BBB55516, 0x40026BB1BBB55516, 0x40026BB1BBB55516, 0x40026BB1BBB55516},
    {Log, 0x3FF6A09E667F3BCD, 0x3FD62E42FEFA39F0, 0x3FD62E42FEFA39F0, 0x3FD62E42FEFA39F0, 0x3FD62E42FEFA39F0},
    {Log, 0x4026A09E667F3BCD, 0x4003687A9F1AF2B2, 0x4003687A9F1AF2B1, 0x4003687A9F1AF2B1, 0x4003687A9F1AF2B1}, // m = SQRT2
    {Log, 0x3FF46C91019CDFBE, 0x3FCF3F876520FAD0, 0x3FCF3F876520FAD0, 0x3FCF3F876520FAD0, 0x3FCF3F876520FACF},
    {Log, 0x7FEFFFFFFFFFFFFF, 0x40862E42FEFA39EF, 0x40862E42FEFA39EF, 0x40862E42FEFA39EF, 0x40862E42FEFA39EF},
    {Log, 0x0010000000000000, 0xC086232BDD7ABCD2, 0xC086232BDD7ABCD2, 0xC086232BDD7ABCD2, 0xC086232BDD7ABCD2},
    {Log, 0x000FFFFFFFFFFFFF, 0xC086232BDD7ABCD2, 0xC086232BDD7ABCD2, 0xC086232BDD7ABCD2, 0xC086232BDD7ABCD2},
    {Log, 0x0008000000000000, 0xC08628B76E3A7B61, 0xC08628B76E3A7B61, 0xC08628B76E3A7B61, 0xC08628B76E3A7B61},
    {Log, 0x0000000000000001, 0xC0874385446D71C3, 0xC0874385446D71C3, 0xC0874385446D71C3, 0xC0874385446D71C3},
    {Log, 0, minusInf, minusInf, minusInf, minusInf},
    {Log, b(-0.0), DEFAULT_NAN, QNAN, QNAN, QNAN, DEFAULT_NAN},
    {Log, b(-1.0), DEFAULT_NAN, QNAN, QNAN, QNAN, DEFAULT_NAN},
    {Log, minusInf, DEFAULT_NAN, QNAN, QNAN, QNAN, DEFAULT_NAN},
    {Log, inf, inf, inf, inf, inf},
    {Log, QNAN, QNAN, QNAN, QNAN, QNAN},
    {Log, 0x7FF0000000000001, 0x7FF0000000000001, 0x7FF0000000000001, 0x7FF0000000000001, 0x7FF0000000000001},
    {Log, 0xFFF8000000000001, DEFAULT_NAN, 0xFFF8000000000001, 0xFFF8000000000001, 0xFFF8000000000001},

    {Sin, b(0.0), 0, 0, 0, 0},
    {Sin, b(-0.0), 0, 0, 0, 0}, // the compensated addition turns -0 into +0
    {Sin, b(1.0), 0x3FEAED548F090CEE, 0x3FEAED548F090CEE, 0x3FEAED548F090CEE, 0x3FEAED548F090CEE},
    {Sin, b(2.3), 0x3FE7DCD12D582F24, 0x3FE7DCD12D582F24, 0x3FE7DCD12D582F24, 0x3FE7DCD12D582F25},
    {Sin, inf, anyNaN, anyNaN, anyNaN, anyNaN},
    {Sin, minusInf, anyNaN, anyNaN, anyNaN, anyNaN},
    {Sin, QNAN, anyNaN, anyNaN, anyNaN, anyNaN},
    // The exact reduction of large arguments, the same in every row: at and above 524288.61698514968
    // (its first double, and the one below it), 1e22, 1e300, the largest double, and the double
    // nearest to a multiple of pi/2.
    {Sin, 0x412000013BE57A3F, 0x3FE6A09E6678C09F, 0x3FE6A09E6678C09F, 0x3FE6A09E6678C09F, 0x3FE6A09E6678C09F},
    {Sin, 0x412000013BE57A40, 0x3FE6A09E668410EF, 0x3FE6A09E668410EF, 0x3FE6A09E668410EF, 0x3FE6A09E668410EF},
    {Sin, b(1.0e22), 0xBFEB453AB76BF397, 0xBFEB453AB76BF397, 0xBFEB453AB76BF397, 0xBFEB453AB76BF397},
    {Sin, b(1.0e300), 0xBFEA2C16B010E385, 0xBFEA2C16B010E385, 0xBFEA2C16B010E385, 0xBFEA2C16B010E385},
    {Sin, 0x7FEFFFFFFFFFFFFF, 0x3F7452FC98B34E96, 0x3F7452FC98B34E96, 0x3F7452FC98B34E96, 0x3F7452FC98B34E96},
    {Sin, 0x7516AC5B262CA1FF, 0xBC314AE72E6BA22F, 0xBC314AE72E6BA22F, 0xBC314AE72E6BA22F, 0xBC314AE72E6BA22F},

    {Tan, b(0.0), 0, asReference, asReference, 0},
    {Tan, b(-0.0), 0, asReference, asReference, 0},
    {Tan, b(1.0), 0x3FF8EB245CBEE3A5, asReference, asReference, 0x3FF8EB245CBEE3A5},
    {Tan, b(1.5), 0x402C33ED50B88778, asReference, asReference, 0x402C33ED50B88778},
    {Tan, b(0.1), 0x3FB9AF8877430B80, asReference, asReference, 0x3FB9AF8877430B7F},
    {Tan, b(1.5707963267948966), 0x434D02967C31CDB5, asReference, asReference, 0x434D02967C31CDB5}, // quadrant 1
    {Tan, b(-1.5707963267948966), 0xC34D02967C31CDB5, asReference, asReference, 0xC34D02967C31CDB5},
    {Tan, b(0.7853981633974483), 0x3FEFFFFFFFFFFFFF, asReference, asReference, 0x3FEFFFFFFFFFFFFF},
    {Tan, inf, anyNaN, asReference, asReference, anyNaN},
    {Tan, minusInf, anyNaN, asReference, asReference, anyNaN},
    {Tan, QNAN, anyNaN, asReference, asReference, anyNaN},
    {Tan, b(1.0e22), 0xBFFA0F79C1B6B257, asReference, asReference, 0xBFFA0F79C1B6B257},
    {Tan, b(1.0e300), 0x3FF6BE411F37AC76, asReference, asReference, 0x3FF6BE411F37AC76},
    {Tan, 0x7FEFFFFFFFFFFFFF, 0xBF74530CFE729483, asReference, asReference, 0xBF74530CFE729483},
    {Tan, 0x7516AC5B262CA1FF, 0x3C314AE72E6BA22F, asReference, asReference, 0x3C314AE72E6BA22F},
};

uint64_t knownResult(const Known& known, const RowKind* kind, bool inBlock)
{
    const auto orReference = [&](uint64_t result) { return result == asReference ? known.reference : result; };
    if (kind == &NehalemSSE4_1)
        return orReference(known.nehalem);
    const bool fourLanes = kind == &SandyBridgeAVX || kind == &BulldozerFMA4;
    if (fourLanes && inBlock && known.fourLaneBlocks != sameAsOneElement)
        return known.fourLaneBlocks;
    if (kind == &SandyBridgeAVX)
        return orReference(known.sandyBridge);
    if (kind == &BulldozerFMA4)
        return orReference(known.bulldozer);
    return known.reference;
}

TEST_F(MathKernels, EveryRowGivesTheKnownResults)
{
    for (const Implementation* implementation : runnable()) {
        const RowModel& model = *implementation->model;
        for (const Known& known : knownValues) {
            if (std::string(known.exportName) != model.exportName)
                continue;
            const auto expect = [&](uint64_t got, bool inBlock) {
                const uint64_t wanted = knownResult(known, implementation->kind, inBlock);
                const bool nan = (got & ~b(-0.0)) > inf;
                if (wanted == anyNaN ? !nan : got != wanted)
                    ADD_FAILURE() << implementation->name << (inBlock ? ", in a block" : ", one element") << std::hex << ": f(0x"
                                  << known.input << ") = 0x" << got << ", not 0x" << wanted;
            };
            // One element, from an address that is not a multiple of 8 and from an aligned one.
            unsigned char bytes[2 * sizeof(double)];
            std::memcpy(bytes + 3, &known.input, sizeof(double));
            implementation->function(reinterpret_cast<const zev64f*>(bytes + 3), reinterpret_cast<zev64f*>(bytes + 3), 1);
            uint64_t got;
            std::memcpy(&got, bytes + 3, sizeof got);
            expect(got, false);
            alignas(64) double one = std::bit_cast<double>(known.input);
            implementation->function(&one, &one, 1);
            expect(bits(one), false);
            // Two blocks of copies from a 64-byte boundary: every element in a block.
            alignas(64) double x[256], result[256];
            const std::size_t n = 2 * model.block;
            ASSERT_LE(n, std::size(x));
            std::fill_n(x, n, std::bit_cast<double>(known.input));
            implementation->function(x, result, n);
            for (std::size_t i = 0; i < n; ++i)
                if (bits(result[i]) != bits(result[0]))
                    ADD_FAILURE() << implementation->name << ": copies in a block differ at " << i;
            expect(bits(result[0]), true);
        }
    }
}

} // namespace
