// SPDX-License-Identifier: BSD-3-Clause
// What the floating-point modes do. Every function computes in the caller's rounding mode and
// with its flush-to-zero and denormals-are-zero settings, which it neither reads nor changes: in
// every mode each row of every Math table gives its model's bits computed in that same mode (the
// rows that agree to nearest therefore agree in every mode), and an element-wise Core function's
// rows agree with its portable one. (The accuracy bounds hold to nearest only, without either
// setting: the accuracy test checks the examples of what the other modes do, as include/zevra.h
// and docs/accuracy.md give them.)
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "library/dispatch_tables.h"
#include "measure/implementations.h"
#include "tests/support/floating_point_modes.h"
#include "tests/support/math_inputs.h"
#include "tests/support/math_row_models.h"
#include "zevra.h"

namespace {
using namespace zevra::test;

struct Mode {
    const char* name;
    int rounding;
    unsigned mxcsr; // bits set besides
};

const Mode modes[] = {
    {"to nearest", FE_TONEAREST, 0},
    {"downward", FE_DOWNWARD, 0},
    {"upward", FE_UPWARD, 0},
    {"towards zero", FE_TOWARDZERO, 0},
    {"flush to zero", FE_TONEAREST, FLUSH_TO_ZERO},
    {"denormals are zero", FE_TONEAREST, DENORMALS_ARE_ZERO},
    {"flush to zero, denormals are zero", FE_TONEAREST, FLUSH_TO_ZERO | DENORMALS_ARE_ZERO},
    {"downward, flush to zero, denormals are zero", FE_DOWNWARD, FLUSH_TO_ZERO | DENORMALS_ARE_ZERO},
};

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

std::string hex(uint64_t b)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(b));
    return text;
}

// Every row of every Math table that runs here, in blocks and one element at a time, against its
// models computed in the same mode, on inputs of every path (subnormals, large arguments and
// those near multiples of pi/2 among them).
TEST(FloatingPointModes, EveryMathRowComputesAsItsModelInEveryMode)
{
    std::vector<double> inputs = mathInputs(6000, 77);
    for (const double x : {1.5707935039795053, -352.81191478192989, 5e-324, -740.0, 338380.94471825665, 1e300})
        inputs.push_back(x);
    for (const MathRow& row : mathRows()) {
        if (!row.function || !row.model)
            continue;
        const RowModel& model = *row.model;
        // Whole blocks from an aligned address, and every element alone from a misaligned one.
        const std::size_t length = inputs.size() / model.block * model.block;
        alignas(64) static double x[8192], y[8192];
        ASSERT_LE(inputs.size(), std::size(x));
        unsigned char misaligned[2 * sizeof(double)];
        for (const Mode& mode : modes) {
            std::vector<double> inBlocks(length), alone(inputs.size()), wantedInBlocks(length), wantedAlone(inputs.size());
            {
                InMode in(mode.rounding, mode.mxcsr);
                std::copy(inputs.begin(), inputs.begin() + long(length), x);
                row.function(x, y, length);
                std::copy(y, y + length, inBlocks.begin());
                for (std::size_t i = 0; i < inputs.size(); ++i) {
                    std::memcpy(misaligned + 3, &inputs[i], sizeof(double));
                    row.function(reinterpret_cast<const double*>(misaligned + 3), reinterpret_cast<double*>(misaligned + 3), 1);
                    std::memcpy(&alone[i], misaligned + 3, sizeof(double));
                    wantedAlone[i] = model.oneAtATime(inputs[i]);
                }
                for (std::size_t i = 0; i < length; ++i)
                    wantedInBlocks[i] = model.blocks(inputs[i]);
            }
            int failures = 0;
            for (std::size_t i = 0; i < inputs.size() && failures < 5; ++i) {
                if (!sameResult(model, bits(alone[i]), bits(wantedAlone[i])) && ++failures)
                    ADD_FAILURE() << row.name << ", " << mode.name << ", one element: f(" << hex(bits(inputs[i])) << ") = "
                                  << hex(bits(alone[i])) << ", the model gives " << hex(bits(wantedAlone[i]));
                if (i < length && !sameResult(model, bits(inBlocks[i]), bits(wantedInBlocks[i])) && ++failures)
                    ADD_FAILURE() << row.name << ", " << mode.name << ", in blocks: f(" << hex(bits(inputs[i])) << ") = "
                                  << hex(bits(inBlocks[i])) << ", the model gives " << hex(bits(wantedInBlocks[i]));
            }
        }
    }
}

// The element-wise Core functions of floating-point elements: every row that runs here gives the
// portable row's bits in every mode, subnormal operands and results among them.
template <class T, class Function>
void checkCoreRows(const char* name, zevra::DispatchTable<Function> table)
{
    std::vector<T> a(1000), b(1000), c(1000);
    std::mt19937_64 random(5);
    for (std::size_t i = 0; i < a.size(); ++i) {
        using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
        const auto any = [&] {
            const Bits pattern = Bits(random());
            // a third subnormal, the others of every exponent but NaN's
            const Bits value = random() % 3 == 0 ? Bits(pattern & (Bits(~Bits(0)) >> (sizeof(T) == 4 ? 9 : 12))) : pattern;
            const T t = std::bit_cast<T>(value);
            return std::isnan(t) ? T(1) : t;
        };
        a[i] = any();
        b[i] = any();
        c[i] = any();
    }
    const auto call = [&](Function* f, T* result) {
        if constexpr (std::is_invocable_v<Function*, const T*, const T*, const T*, T*, zevSize>)
            return f(a.data(), b.data(), c.data(), result, a.size());
        else if constexpr (std::is_invocable_v<Function*, const T*, const T*, T*, zevSize>)
            return f(a.data(), b.data(), result, a.size());
        else
            return f(a.data(), result, a.size());
    };
    const auto implementations = zevra::measure::runnableImplementationsOf<Function>(table, nullptr);
    for (const Mode& mode : modes) {
        std::vector<T> portable(a.size()), got(a.size());
        InMode in(mode.rounding, mode.mxcsr);
        ASSERT_EQ(call(implementations[0].function, portable.data()), zevStatusOk);
        for (std::size_t k = 1; k < implementations.size(); ++k) {
            ASSERT_EQ(call(implementations[k].function, got.data()), zevStatusOk);
            for (std::size_t i = 0; i < a.size(); ++i)
                if (std::memcmp(&got[i], &portable[i], sizeof(T)) != 0) {
                    ADD_FAILURE() << name << ", " << implementations[k].name << ", " << mode.name << ": element " << i << " is "
                                  << got[i] << ", the portable row gives " << portable[i];
                    break;
                }
        }
    }
}

TEST(FloatingPointModes, EveryElementWiseCoreRowGivesThePortableBitsInEveryMode)
{
    namespace tables = zevra::tables;
    checkCoreRows<zev32f>("zevCore_Add_V32fV32f_V32f", tables::zevCore_Add_V32fV32f_V32f);
    checkCoreRows<zev64f>("zevCore_Add_V64fV64f_V64f", tables::zevCore_Add_V64fV64f_V64f);
    checkCoreRows<zev32f>("zevCore_Subtract_V32fV32f_V32f", tables::zevCore_Subtract_V32fV32f_V32f);
    checkCoreRows<zev64f>("zevCore_Multiply_V64fV64f_V64f", tables::zevCore_Multiply_V64fV64f_V64f);
    checkCoreRows<zev32f>("zevCore_MultiplyAdd_V32fV32fV32f_V32f", tables::zevCore_MultiplyAdd_V32fV32fV32f_V32f);
    checkCoreRows<zev64f>("zevCore_MultiplyAdd_V64fV64fV64f_V64f", tables::zevCore_MultiplyAdd_V64fV64fV64f_V64f);
}

} // namespace
