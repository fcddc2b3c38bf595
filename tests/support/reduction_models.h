// SPDX-License-Identifier: BSD-3-Clause
// The reduction kernels' order of accumulation, as a model written apart from core/reductions.h:
// eight accumulators of L lanes, the peel into lane 0 of A0 until x is aligned, blocks of 8 L
// elements added lane by lane (rounded or fused), the tail before or after the combination, the
// combination in pairs, the fold of a 256-bit register, the horizontal sums. With it, every row of
// the four reduction tables, the Bulldozer rows as their FMA3 twins, and values whose sums round
// at nearly every addition. The kernel test and the long sweeps compare the kernels with it.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "library/dispatch.h"
#include "library/dispatch_tables.h"
#include "measure/fma3_twins.h"
#include "measure/this_machine.h"
#include "tests/support/lacking.h"
#include "zevra.h"

namespace zevra::test::reductions {
using namespace ::zevra::rows;

template <class T>
using Dot = zevStatus(const T*, const T*, T*, zevSize);
template <class T>
using Squares = zevStatus(const T*, T*, zevSize);
using AnyReduction = std::variant<Dot<zev32f>*, Dot<zev64f>*, Squares<zev32f>*, Squares<zev64f>*>;

// A reduction of element type T, called alike for both functions: a sum of squares ignores y.
template <class T>
struct Reduction {
    using Element = T;
    Dot<T>* dot = nullptr;
    Squares<T>* squares = nullptr;

    zevStatus operator()(const T* x, const T* y, T* result, zevSize length) const
    {
        return dot ? dot(x, y, result, length) : squares(x, result, length);
    }
};

template <class T>
Reduction<T> asReduction(Dot<T>* dot)
{
    return {dot, nullptr};
}
template <class T>
Reduction<T> asReduction(Squares<T>* squares)
{
    return {nullptr, squares};
}

// Every row of the four reduction tables, the generic row too, with the FMA3 twin in place of the
// Bulldozer kernel, which cannot run here.
struct Row {
    std::string exportName;
    const RowKind* kind;
    AnyReduction function;
    bool runsHere;
    std::string lacking; // why it does not
};

template <class Function>
void addRows(std::vector<Row>& rows, const char* name, DispatchTable<Function> table, Function* twin)
{
    for (const DispatchEntry<Function>& row : table) {
        if (row.kind == &BulldozerFMA4)
            rows.push_back({name, row.kind, twin, twin != nullptr && measure::thisMachineRuns("fma"),
                            twin == nullptr ? "no FMA3 twin of the row was built"
                                            : "this machine lacks the FMA3 and AVX of the row's FMA3 twin"});
        else
            rows.push_back({name, row.kind, row.implementation, measure::runsOnThisMachine(row), zevra::test::lacking(row)});
    }
}

inline const std::vector<Row>& reductionRows()
{
    static const std::vector<Row> rows = [] {
        std::vector<Row> all;
#define ZEVRA_ROWS(name, ...) addRows(all, #name, tables::name, &bulldozer_fma3::name);
        ZEVRA_REDUCTION_EXPORTS(ZEVRA_ROWS)
#undef ZEVRA_ROWS
        return all;
    }();
    return rows;
}

inline const Row* findRow(const std::string& exportName, const RowKind* kind)
{
    for (const Row& row : reductionRows())
        if (row.exportName == exportName && row.kind == kind)
            return &row;
    return nullptr;
}

// How a kernel adds its terms.
struct Order {
    std::size_t lanes;     // L
    std::size_t alignment; // bytes: the peel brings x there; 0, no peel
    bool fused;            // the blocks add x * y to the accumulator lane with one rounding
    bool tailBefore;       // the tail goes into lane 0 of A0 before the combination, or else after it
};

// The kernels, in table order, with what their description says of them.
struct Kernel {
    const char* exportName;
    const RowKind* kind;
    Order order;
};

constexpr bool before = true, after = false, fused = true, rounded = false;
inline const Kernel kernels[] = {
    {"zevCore_DotProduct_V32fV32f_S32f", &NehalemSSE3, {4, 16, rounded, before}},
    {"zevCore_DotProduct_V32fV32f_S32f", &SandyBridgeAVX, {8, 32, rounded, before}},
    {"zevCore_DotProduct_V32fV32f_S32f", &BulldozerFMA4, {4, 16, fused, before}},
    {"zevCore_DotProduct_V64fV64f_S64f", &NehalemSSE2SSE3, {2, 16, rounded, before}},
    {"zevCore_DotProduct_V64fV64f_S64f", &SandyBridgeAVX, {4, 32, rounded, before}},
    {"zevCore_DotProduct_V64fV64f_S64f", &BulldozerFMA4, {2, 16, fused, before}},
    {"zevCore_DotProduct_V64fV64f_S64f", &BonnellSSE2, {1, 0, rounded, before}},
    {"zevCore_SumSquares_V32f_S32f", &NehalemSSE3, {4, 16, rounded, before}},
    {"zevCore_SumSquares_V32f_S32f", &SandyBridgeAVX, {8, 32, rounded, after}},
    {"zevCore_SumSquares_V32f_S32f", &BulldozerFMA4, {4, 16, fused, after}},
    {"zevCore_SumSquares_V64f_S64f", &NehalemSSE2SSE3, {2, 16, rounded, before}},
    {"zevCore_SumSquares_V64f_S64f", &SandyBridgeAVX, {4, 32, rounded, after}},
    {"zevCore_SumSquares_V64f_S64f", &BulldozerFMA4, {2, 16, fused, after}},
};

// The sum a kernel with this order computes of the terms x[i] * y[i] (y = x for a sum of squares),
// with x at the address xAddress. Every operation is one rounding in T.
template <class T>
T modelSum(std::span<const T> x, std::span<const T> y, std::uintptr_t xAddress, const Order& order)
{
    const std::size_t n = x.size(), L = order.lanes, block = 8 * L;
    const auto term = [&](std::size_t i) -> T { return x[i] * y[i]; };
    std::array<std::array<T, 8>, 8> a{}; // L is at most 8; every lane starts at +0.0

    std::size_t i = 0;
    if (order.alignment != 0)
        for (; i < n && (xAddress + i * sizeof(T)) % order.alignment != 0; ++i)
            a[0][0] = a[0][0] + term(i);
    for (; n - i >= block; i += block)
        for (std::size_t j = 0; j < 8; ++j)
            for (std::size_t l = 0; l < L; ++l) {
                const std::size_t k = i + j * L + l;
                a[j][l] = order.fused ? std::fma(x[k], y[k], a[j][l]) : a[j][l] + term(k);
            }
    if (order.tailBefore)
        for (; i < n; ++i)
            a[0][0] = a[0][0] + term(i);

    for (std::size_t l = 0; l < L; ++l) {
        for (std::size_t j = 0; j < 8; j += 2)
            a[j][l] = a[j][l] + a[j + 1][l];
        a[0][l] = a[0][l] + a[2][l];
        a[4][l] = a[4][l] + a[6][l];
        a[0][l] = a[0][l] + a[4][l];
    }
    std::array<T, 8>& lanes = a[0];
    std::size_t count = L;
    if (L * sizeof(T) == 32) {
        for (std::size_t l = 0; l < L / 2; ++l)
            lanes[l] = lanes[l] + lanes[l + L / 2];
        count = L / 2;
    }
    T sum = lanes[0];
    if (count == 4)
        sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    else if (count == 2)
        sum = lanes[0] + lanes[1];

    for (; i < n; ++i)
        sum = sum + term(i);
    return sum;
}

// A quiet NaN, a signalling NaN with a payload, and both infinities. One of them among ordinary
// values reaches the result in every order of the additions, the same value from each.
template <class T>
std::array<T, 4> specialValues()
{
    using Limits = std::numeric_limits<T>;
    T signalling;
    if constexpr (sizeof(T) == 4)
        signalling = std::bit_cast<T>(uint32_t(0xFF800123));
    else
        signalling = std::bit_cast<T>(uint64_t(0xFFF0000000000123));
    return {Limits::quiet_NaN(), signalling, Limits::infinity(), -Limits::infinity()};
}

// Random values that keep every sum finite but make it round at nearly every addition: all bits
// of the significand random, magnitudes over a few powers of two either way, both signs; and,
// one in sixteen, signed zeros, subnormals, the smallest normal and the power of two at which 1
// is absorbed.
template <class T>
std::vector<T> ordinaryValues(std::size_t count, uint64_t seed)
{
    using Limits = std::numeric_limits<T>;
    constexpr int fraction = Limits::digits - 1;
    const T edges[] = {T(0), -T(0), Limits::denorm_min(), -Limits::denorm_min(), Limits::min(), std::ldexp(T(1), Limits::digits)};
    std::mt19937_64 random(seed);
    std::vector<T> values(count);
    for (T& value : values) {
        if (random() % 16 == 0) {
            value = edges[random() % std::size(edges)];
            continue;
        }
        const T significand = T(1 + std::ldexp(double(random() >> (64 - fraction)), -fraction));
        value = std::ldexp(significand, int(random() % 17) - 8) * (random() % 2 ? T(1) : T(-1));
    }
    return values;
}

} // namespace zevra::test::reductions
