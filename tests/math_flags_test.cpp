// SPDX-License-Identifier: BSD-3-Clause
// The floating-point exception flags of exp, log, sin and tan, as include/zevra.h states them:
// FE_INVALID is not raised where the header says it is not, checked by the flags and then once
// more with the invalid-operation trap enabled, in a child process; and no function reads or
// clears a flag (the results are the same whatever flags are raised before the call, and those
// stay raised).
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "math/large_reduction.h"
#include "tests/support/math_inputs.h"
#include "tests/support/math_row_models.h"
#include "tests/support/system.h"

namespace {
using namespace zevra::test;
using zevra::RowKind;
namespace rows = zevra::rows;

double fromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

const double quietNaNs[] = {fromBits(0x7FF8000000000000), fromBits(0xFFF8000000000000), fromBits(0x7FFC000000001234)};

// Finite arguments of every kind, both signs: zeros, subnormals, normals across the binades (among
// them [1, 1.5), whose exponent field and TWO52's once made log's normalisation a signalling NaN),
// the large arguments of sin and tan.
std::vector<double> finiteArguments(double largest)
{
    std::vector<double> xs = {0.0, 1e-310, 4.9e-324, 2.2250738585072014e-308, 1e-300, 1e-20, 0.3, 1.0, 1.25, 1.4999,
                              2.5, 3.0, 100.0, 1e5, zevra::math::large_reduction::THRESHOLD, 1e22, 1e300,
                              std::numeric_limits<double>::max(), 6381956970095103.0 * 0x1p797};
    std::vector<double> all;
    for (const double x : xs)
        if (x <= largest)
            all.insert(all.end(), {x, -x});
    return all;
}

// The arguments for which a row never raises FE_INVALID, and whether it is one element at a time
// only that it does not. For quiet NaNs exp and log do not promise it, but avoid it where that is
// free, which a gcc build keeps: with AVX comparisons (AVX-512's into mask registers too), and in
// the portable row's scalar comparisons (its blocks compare with SSE2, which signals on NaNs);
// clang may compile a quiet comparison into a signalling one.
struct Quiet {
    std::vector<double> arguments;
    bool oneAtATimeOnly;
};

std::vector<Quiet> quietArguments(const MathRow& row)
{
    const std::string name = row.model->exportName;
    const bool avxComparisons = row.kind == &rows::SandyBridgeAVX || row.kind == &rows::BulldozerFMA4 ||
                                row.kind == &rows::PortableAVX2 || row.kind == &rows::PortableAVX512;
    const std::vector<double> nans(std::begin(quietNaNs), std::end(quietNaNs));
    std::vector<Quiet> quiet;
    if (name == math_rows::Sin || name == math_rows::Tan) {
        std::vector<double> xs = finiteArguments(std::numeric_limits<double>::max());
        xs.insert(xs.end(), nans.begin(), nans.end());
        quiet.push_back({xs, false});
        return quiet;
    }
    std::vector<double> xs = name == math_rows::Exp ? finiteArguments(1e40) : finiteArguments(std::numeric_limits<double>::max());
    if (name == math_rows::Log)
        xs.insert(xs.end(), {INFINITY, -INFINITY});
    quiet.push_back({xs, false});
#if !defined(__clang__)
    if (avxComparisons)
        quiet.push_back({nans, false});
    else if (row.kind == &rows::Portable)
        quiet.push_back({nans, true});
#else
    (void)avxComparisons;
#endif
    return quiet;
}

// Calls f on x one element at a time (from an address that is not a multiple of 8) and, unless
// oneAtATimeOnly, in the blocks of an aligned array of copies with a head and a tail; each call is
// reported to check(description) after it.
template <class Check>
void callOn(const MathRow& row, double x, bool oneAtATimeOnly, const Check& check)
{
    unsigned char bytes[2 * sizeof(double)];
    std::memcpy(bytes + 3, &x, sizeof x);
    row.function(reinterpret_cast<const zev64f*>(bytes + 3), reinterpret_cast<zev64f*>(bytes + 3), 1);
    check("one element");
    if (oneAtATimeOnly)
        return;
    alignas(64) double xs[256], ys[256];
    const std::size_t length = std::min<std::size_t>(2 * row.model->block + 7, std::size(xs) - 1);
    for (double& value : xs)
        value = x;
    row.function(xs + 1, ys + 1, length);
    check("in blocks");
}

std::string hex(double x)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(std::bit_cast<uint64_t>(x)));
    return text;
}

std::vector<const MathRow*> runnableRows()
{
    std::vector<const MathRow*> found;
    for (const MathRow& row : mathRows())
        if (row.function && row.model)
            found.push_back(&row);
    return found;
}

TEST(MathFlags, NoInvalidOperationWhereTheHeaderPromisesNone)
{
    for (const MathRow* row : runnableRows())
        for (const Quiet& quiet : quietArguments(*row))
            for (const double x : quiet.arguments) {
                std::feclearexcept(FE_ALL_EXCEPT);
                callOn(*row, x, quiet.oneAtATimeOnly, [&](const char* how) {
                    EXPECT_FALSE(std::fetestexcept(FE_INVALID)) << row->name << ", " << how << ": f(" << hex(x) << ") raises FE_INVALID";
                    std::feclearexcept(FE_ALL_EXCEPT);
                });
            }
}

// The same calls with the trap enabled, in a child process: a program that traps invalid
// operations survives them.
TEST(MathFlags, NoTrapWhereTheHeaderPromisesNoInvalidOperation)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto calls = [] {
        zevra::test::trapInvalidOperations();
        for (const MathRow* row : runnableRows())
            for (const Quiet& quiet : quietArguments(*row))
                for (const double x : quiet.arguments)
                    callOn(*row, x, quiet.oneAtATimeOnly, [](const char*) {});
        std::exit(0);
    };
    EXPECT_EXIT(calls(), ::testing::ExitedWithCode(0), "");
}

// The lanes of a partial vector beyond the array's last element neither read what lies there nor
// compute on it: ordinary arguments followed in memory by infinities and signalling NaNs, whose
// sine, tangent, logarithm or exponential would raise FE_INVALID, raise nothing, whatever the
// length and wherever the array starts.
TEST(MathFlags, NothingBeyondTheLastElementIsComputed)
{
    const double poison[] = {INFINITY, -INFINITY, fromBits(0x7FF0000000000001), fromBits(0xFFF4000000000000)};
    alignas(64) double xs[512], ys[512];
    for (const MathRow* row : runnableRows()) {
        const std::size_t longest = std::min<std::size_t>(2 * row->model->block + 16, std::size(xs) - 16);
        for (std::size_t start = 0; start < 8; ++start)
            for (std::size_t length = 1; length <= longest; ++length) {
                for (std::size_t i = 0; i < std::size(xs); ++i)
                    xs[i] = i < start ? poison[i % std::size(poison)] : i < start + length ? 0.5 + 0.25 * double(i % 7) : poison[i % std::size(poison)];
                std::feclearexcept(FE_ALL_EXCEPT);
                row->function(xs + start, ys + start, length);
                const bool invalid = std::fetestexcept(FE_INVALID);
                std::feclearexcept(FE_ALL_EXCEPT);
                ASSERT_FALSE(invalid) << row->name << ", length " << length << " from element " << start
                                      << ": FE_INVALID from what follows the array";
            }
    }
}

// Every flag raised before the call: the same bits as with none, and the flags still raised.
TEST(MathFlags, ResultsDoNotDependOnTheFlagsAndTheFlagsStay)
{
    const std::vector<double> xs = mathInputs(4096, 5150);
    std::vector<double> clear(xs.size()), raised(xs.size());
    for (const MathRow* row : runnableRows()) {
        std::feclearexcept(FE_ALL_EXCEPT);
        row->function(xs.data(), clear.data(), xs.size());
        std::feraiseexcept(FE_ALL_EXCEPT);
        row->function(xs.data(), raised.data(), xs.size());
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_ALL_EXCEPT) << row->name << " cleared a flag";
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_EQ(std::memcmp(clear.data(), raised.data(), xs.size() * sizeof(double)), 0) << row->name;
    }
}

} // namespace
