// SPDX-License-Identifier: BSD-3-Clause
// Every Math function over every lanes type this machine runs, with the reference's parameters
// and with those the kernels state (tests/lanes/math_instances.h), walked like a kernel: every
// element gives the bits of the same parameters' scalar instantiation, whatever its position in
// head, blocks or tail, the array's alignment, and whether the result overwrites the input; and
// the parameters give the results known for the kernels they stand for.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "base/memory.h"
#include "simd/scalar.h"
#include "tests/lanes/lanes_checks.h"
#include "tests/lanes/math_instances.h"
#include "tests/support/guarded_memory.h"
#include "tests/support/math_inputs.h"
#include "measure/this_machine.h"

namespace {
using namespace zevra::test;
using zevra::measure::thisMachineRuns;

uint64_t bitsOf(double value) { return std::bit_cast<uint64_t>(value); }

struct LanesTable {
    const MathInstances* instances;
    const char* needs; // the instruction set its file is built for
};

void PrintTo(const LanesTable& table, std::ostream* out) { *out << table.instances->lanes; }

const LanesTable lanesTables[] = {
    {&sse2MathInstances, "sse2"},
    {&sse4_1MathInstances, "sse4.1"},
    {&avxMathInstances, "avx"},
    {&avx2MathInstances, "avx2"},
    {&avx512MathInstances, "avx512"},
    {&zevra::bulldozer_fma3::avxFmaMathInstances, "fma"},
};

std::string instanceName(int instance)
{
    const MathInstanceName& name = mathInstanceNames[std::size_t(instance)];
    return std::string(name.function) + " " + name.variant;
}

// The one-lane instances: the models, rounding as the lanes type does.
MathFunction* modelOf(int instance, bool fused)
{
    const std::size_t i = std::size_t(instance);
    return fused ? mathInstancesOf<zevra::simd::ScalarFused>[i] : mathInstancesOf<zevra::simd::Scalar>[i];
}

// Bit for bit, but for one freedom: where the tangent's reciprocal division gets a NaN (from a
// NaN or infinite input, or a huge one), its residual multiplies that NaN by its own negation,
// and which of the two NaNs a product of two NaNs gives is not fixed (compilers swap the
// operands). The payload is the same either way, the sign may differ.
bool sameResult(int instance, double got, double wanted)
{
    if (bitsOf(got) == bitsOf(wanted))
        return true;
    return instance == mathInstance("tan", "bulldozer") && std::isnan(wanted) && std::isnan(got) && ((bitsOf(got) ^ bitsOf(wanted)) << 1) == 0;
}

class MathOverLanes : public ::testing::TestWithParam<LanesTable> {};

TEST_P(MathOverLanes, EveryElementGivesTheBitsOfTheScalarInstantiation)
{
    const MathInstances& table = *GetParam().instances;
    if (!thisMachineRuns(GetParam().needs))
        GTEST_SKIP() << "this machine lacks " << GetParam().needs;
    constexpr std::size_t pool = 4096, longest = 60; // past two blocks of 20, a head of 3 and a tail
    const std::vector<double> inputs = mathInputs(pool, 77);
    GuardedBuffer xBuffer, resultBuffer;
    for (int instance = 0; instance < mathInstanceCount; ++instance) {
        std::vector<double> wanted(pool);
        for (std::size_t i = 0; i < pool; ++i)
            modelOf(instance, table.fused)(&inputs[i], &wanted[i], 1);
        const auto check = [&](std::span<const double> result, std::size_t from, const char* how) {
            for (std::size_t i = 0; i < result.size(); ++i) {
                // Read as bytes: the array may sit at an address that is not a multiple of 8.
                const double got = zevra::unalignedLoad(result.data() + i);
                if (!sameResult(instance, got, wanted[from + i])) {
                    ADD_FAILURE() << table.lanes << " " << instanceName(instance) << ", " << how << ", length " << result.size()
                                  << ", element " << i << std::hex << ": f(0x" << bitsOf(inputs[from + i]) << ") = 0x"
                                  << bitsOf(got) << ", one lane gives 0x" << bitsOf(wanted[from + i]);
                    return false;
                }
            }
            return true;
        };
        for (std::size_t length = 0; length <= longest; ++length) {
            const std::size_t from = (length * 37) % (pool - length);
            const std::span<const double> x(&inputs[from], length);
            describeCrash("%s %s, length %zu", table.lanes, instanceName(instance).c_str(), length);
            // Every 8-byte phase of a 32-byte boundary (and one that is not a multiple of 8), from
            // the leading guard page; then against the trailing one, in place and not.
            for (std::size_t offset : {0, 4, 8, 12}) {
                for (std::size_t skip = 0; skip < 2; ++skip) {
                    std::span<double> in = xBuffer.place<double>(length + skip, offset, Side::start).subspan(skip);
                    std::span<double> out = resultBuffer.place<double>(length + 1, (offset + 8) % 16, Side::start).subspan(1);
                    std::memcpy(in.data(), x.data(), x.size_bytes());
                    ASSERT_EQ(table.functions[instance](in.data(), out.data(), length), zevStatusOk);
                    if (!check(out, from, "separate arrays") || std::memcmp(in.data(), x.data(), x.size_bytes()) != 0)
                        return;
                }
                for (const Side side : {Side::start, Side::end}) {
                    std::span<double> both = xBuffer.place<double>(length, offset, side);
                    std::memcpy(both.data(), x.data(), x.size_bytes());
                    ASSERT_EQ(table.functions[instance](both.data(), both.data(), length), zevStatusOk);
                    if (!check(both, from, "in place"))
                        return;
                }
                ASSERT_TRUE(xBuffer.untouchedOutside() && resultBuffer.untouchedOutside())
                    << table.lanes << " " << instanceName(instance) << ", length " << length << ": memory outside the arrays written";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryType, MathOverLanes, ::testing::ValuesIn(lanesTables),
                         [](const ::testing::TestParamInfo<LanesTable>& info) { return std::string(info.param.instances->lanes); });

// What the kernels' parameters give where their results differ from the reference's, and where
// they agree; from every lanes type that this machine runs and from the scalar instantiations.
TEST(MathVariants, GiveTheResultsKnownForTheirKernels)
{
    enum Rounding { unfused, fused, either };
    struct Known {
        int instance;
        Rounding rounding;
        uint64_t input, output;
    };
    constexpr uint64_t EXP_MAX = 0x40862E42FEFA39EF, inf = 0x7FF0000000000000, minusInf = 0xFFF0000000000000;
    constexpr uint64_t QNAN = 0x7FF8000000000000, DEFAULT_NAN = 0xFFF8000000000000;
    const Known known[] = {
        {mathInstance("exp", "nehalem"), unfused, EXP_MAX, inf}, // x >= EXP_MAX overflows
        {mathInstance("exp", "sandyBridge"), unfused, EXP_MAX, 0x7FEFFFFFFFFFFF2A},
        {mathInstance("exp", "bulldozer"), fused, EXP_MAX, 0x7FEFFFFFFFFFFF2A},
        {mathInstance("exp", "nehalem"), unfused, 0x3FCC076C88738ED0, 0x3FF3EAB59B40ECAE},
        {mathInstance("exp", "bulldozer"), fused, 0x3FCC076C88738ED0, 0x3FF3EAB59B40ECAF}, // fused, LN2 and LN2_TAIL
        {mathInstance("exp", "bulldozer"), fused, std::bit_cast<uint64_t>(1.0), 0x4005BF0A8B14576A},
        {mathInstance("exp", "sandyBridge"), either, 0x7FF0000000000001, 0x7FF8000000000001}, // signalling NaNs quieted
        {mathInstance("exp", "bulldozer"), fused, 0x7FF0000000000001, 0x7FF8000000000001},
        {mathInstance("exp", "nehalem"), either, 0xFFF8000000000000, 0xFFF8000000000000},
        {mathInstance("exp", "reference"), either, 0x7FF0000000000001, 0x7FF0000000000001}, // the reference keeps them
        {mathInstance("exp", "sandyBridge"), either, 0xFFF0000000000000, 0},

        {mathInstance("log", "formA"), unfused, 0x4026A09E667F3BCD, 0x4003687A9F1AF2B1}, // m = SQRT2 exactly
        {mathInstance("log", "formB"), unfused, 0x4026A09E667F3BCD, 0x4003687A9F1AF2B1},
        {mathInstance("log", "reference"), unfused, 0x4026A09E667F3BCD, 0x4003687A9F1AF2B2},
        {mathInstance("log", "formA"), unfused, 0x3FF6A09E667F3BCD, 0x3FD62E42FEFA39F0},
        {mathInstance("log", "formB"), unfused, 0x3FF46C91019CDFBE, 0x3FCF3F876520FAD0},
        {mathInstance("log", "formB"), fused, 0x3FF46C91019CDFBE, 0x3FCF3F876520FACF}, // the fused polynomial
        {mathInstance("log", "formARoundedLn2"), fused, 0x3FF46C91019CDFBE, 0x3FCF3F876520FACF},
        {mathInstance("log", "formA"), unfused, 0x0008000000000000, 0xC08628B76E3A7B61}, // subnormals normalised exactly
        {mathInstance("log", "formB"), unfused, 0x0008000000000000, 0xC08628B76E3A7B61},
        {mathInstance("log", "formB"), unfused, 0x000FFFFFFFFFFFFF, 0xC086232BDD7ABCD2},
        {mathInstance("log", "formA"), unfused, 0x0000000000000001, 0xC0874385446D71C3},
        {mathInstance("log", "formB"), unfused, 0x0000000000000001, 0xC0874385446D71C3},
        {mathInstance("log", "formA"), either, 0, minusInf},
        {mathInstance("log", "formB"), either, 0x8000000000000000, DEFAULT_NAN}, // -0: -inf, then the sign bit
        {mathInstance("log", "formA"), either, 0x8000000000000000, QNAN},
        {mathInstance("log", "formA"), either, std::bit_cast<uint64_t>(-1.0), QNAN},
        {mathInstance("log", "formB"), either, minusInf, DEFAULT_NAN},
        {mathInstance("log", "formARoundedLn2"), fused, std::bit_cast<uint64_t>(-1.0), QNAN},
        {mathInstance("log", "formA"), either, 0xFFF8000000000001, 0xFFF8000000000001}, // NaNs of either sign unchanged
        {mathInstance("log", "formB"), either, 0x7FF0000000000001, 0x7FF0000000000001},
        {mathInstance("log", "reference"), either, 0xFFF8000000000001, DEFAULT_NAN},
        {mathInstance("log", "formB"), either, inf, inf},

        {mathInstance("sin", "fourLanes"), unfused, std::bit_cast<uint64_t>(2.3), 0x3FE7DCD12D582F24},
        {mathInstance("sin", "reference"), fused, std::bit_cast<uint64_t>(2.3), 0x3FE7DCD12D582F25}, // the fused polynomials
        {mathInstance("sin", "fourLanes"), fused, std::bit_cast<uint64_t>(2.3), 0x3FE7DCD12D582F25},
        {mathInstance("sin", "fourLanes"), either, std::bit_cast<uint64_t>(1.0), 0x3FEAED548F090CEE},
        {mathInstance("sin", "fourLanes"), either, 0x8000000000000000, 0},
        {mathInstance("sin", "fourLanes"), either, std::bit_cast<uint64_t>(1.0e22), 0xBFEB453AB76BF397}, // the reduction of large arguments
        {mathInstance("tan", "bulldozer"), fused, std::bit_cast<uint64_t>(1.0e300), 0x3FF6BE411F37AC76},
        {mathInstance("tan", "reference"), unfused, std::bit_cast<uint64_t>(1.5707963267948966), 0x434D02967C31CDB5},
    };
    struct Source {
        const char* name;
        bool runsHere, fused;
        MathFunction* const* functions;
    };
    std::vector<Source> sources = {{"Scalar", true, false, mathInstancesOf<zevra::simd::Scalar>.data()},
                                   {"ScalarFused", true, true, mathInstancesOf<zevra::simd::ScalarFused>.data()}};
    for (const LanesTable& table : lanesTables)
        sources.push_back({table.instances->lanes, thisMachineRuns(table.needs), table.instances->fused, table.instances->functions});
    for (const Source& source : sources) {
        if (!source.runsHere)
            continue;
        for (const Known& k : known) {
            if ((k.rounding == fused) != source.fused && k.rounding != either)
                continue;
            // In the head (one element) and in a block of 20 copies.
            double x[20], result[20];
            for (double& value : x)
                value = std::bit_cast<double>(k.input);
            ASSERT_GE(k.instance, 0) << "an instance that math_instances.h does not make";
            source.functions[k.instance](x, result, 1);
            EXPECT_EQ(bitsOf(result[0]), k.output) << source.name << " " << instanceName(k.instance) << std::hex << "(0x"
                                                   << k.input << ") = 0x" << bitsOf(result[0]) << ", not 0x" << k.output;
            alignas(32) double aligned[20];
            std::memcpy(aligned, x, sizeof aligned);
            source.functions[k.instance](aligned, result, 20);
            for (double r : result)
                if (bitsOf(r) != k.output) {
                    ADD_FAILURE() << source.name << " " << instanceName(k.instance) << " in a block" << std::hex << "(0x"
                                  << k.input << ") = 0x" << bitsOf(r) << ", not 0x" << k.output;
                    break;
                }
        }
    }
}

} // namespace
