// SPDX-License-Identifier: BSD-3-Clause
// The argument lists of the 46 element-wise Core functions, with the results each element may
// have, and a walk over their dispatch tables: the kernel test and the long sweeps compare every
// tuned row with the generic row of its table through these.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "core/element_ops.h"
#include "base/computational_exports.h"
#include "library/dispatch.h"
#include "library/dispatch_tables.h"
#include "tests/support/values.h"
#include "zevra.h"

namespace zevra::test {

template <class T>
auto quietBits(T value)
{
    auto bits = bitsOf(value);
    if constexpr (std::is_floating_point_v<T>)
        bits |= decltype(bits)(1) << (std::numeric_limits<T>::digits - 2);
    return bits;
}

// The results one floating-point operation may give. Which NaN an operation on two NaNs gives is
// left open (a compiler may swap the operands of a commutative operation): the payload of either,
// quieted. Every other operation has exactly one result.
template <class T, class Operation>
void outcomes(T a, T b, std::vector<T>& into)
{
    if (std::isnan(a) && std::isnan(b)) {
        into.push_back(std::bit_cast<T>(quietBits(a)));
        into.push_back(std::bit_cast<T>(quietBits(b)));
    } else {
        into.push_back(Operation::apply(a, b));
    }
}

// The four argument lists. Each names its vector inputs, says whether the result is an array of
// its own, calls a function with the arrays of one test call, and lists the results an element
// may have: the portable one, and any other a free choice of NaN payload allows.
template <class Operation, class In, class Out>
struct BinaryCall {
    using Input = In;
    using Output = Out;
    using Function = zevStatus(const In*, const In*, Out*, zevSize);
    static constexpr std::array<const char*, 2> inputs = {"x", "y"};
    static constexpr bool ownResult = true;
    static zevStatus call(Function* f, In* const* in, Out* result, const In*, zevSize n) { return f(in[0], in[1], result, n); }
    static std::vector<Out> possible(const In* operands, In)
    {
        std::vector<Out> results;
        if constexpr (std::is_floating_point_v<Out>)
            outcomes<Out, Operation>(operands[0], operands[1], results);
        return results;
    }
};

// Negation flips a sign bit and has exactly one result, NaN or not.
template <class T>
struct NegateCall {
    using Input = T;
    using Output = T;
    using Function = zevStatus(const T*, T*, zevSize);
    static constexpr std::array<const char*, 1> inputs = {"x"};
    static constexpr bool ownResult = true;
    static zevStatus call(Function* f, T* const* in, T* result, const T*, zevSize n) { return f(in[0], result, n); }
    static std::vector<T> possible(const T*, T) { return {}; }
};

// The product rounded, then the sum: each step may meet two NaNs.
template <class T>
std::vector<T> multiplyAddOutcomes(T x, T y, T z)
{
    std::vector<T> products, results;
    outcomes<T, core::Multiply>(x, y, products);
    for (const T product : products)
        outcomes<T, core::Add>(product, z, results);
    return results;
}

template <class T>
struct MultiplyAddCall {
    using Input = T;
    using Output = T;
    using Function = zevStatus(const T*, const T*, const T*, T*, zevSize);
    static constexpr std::array<const char*, 3> inputs = {"x", "y", "z"};
    static constexpr bool ownResult = true;
    static zevStatus call(Function* f, T* const* in, T* result, const T*, zevSize n)
    {
        return f(in[0], in[1], in[2], result, n);
    }
    static std::vector<T> possible(const T* operands, T) { return multiplyAddOutcomes(operands[0], operands[1], operands[2]); }
};

// z is read and written (it is the result), and the multiplier comes through y.
template <class T>
struct MultiplyAddScalarCall {
    using Input = T;
    using Output = T;
    using Function = zevStatus(const T*, const T*, T*, zevSize);
    static constexpr std::array<const char*, 2> inputs = {"x", "z"};
    static constexpr bool ownResult = false;
    static zevStatus call(Function* f, T* const* in, T*, const T* multiplier, zevSize n)
    {
        return f(in[0], multiplier, in[1], n);
    }
    static std::vector<T> possible(const T* operands, T multiplier)
    {
        return multiplyAddOutcomes(operands[0], multiplier, operands[1]);
    }
};

template <class Call>
constexpr bool hasMultiplier = !Call::ownResult;

// The argument list of each shape of the export table's element-wise rows.
template <class Operation, class In, class Out>
using CallOf_binary = BinaryCall<Operation, In, Out>;
template <class Operation, class T, class>
using CallOf_unary = NegateCall<T>;
template <class Operation, class T, class>
using CallOf_ternary = MultiplyAddCall<T>;
template <class Operation, class T, class>
using CallOf_scalarInPlace = MultiplyAddScalarCall<T>;

// Calls visit.template operator()<Call>(name, table) for each of the 46 element-wise exports,
// with its argument list and its dispatch table.
template <class Visitor>
void forEachElementwiseTable(Visitor&& visit)
{
#define ZEVRA_VISIT(name, family, operation, shape, In, Out, ...) \
    visit.template operator()<CallOf_##shape<core::operation, In, Out>>(#name, tables::name);
    ZEVRA_ELEMENTWISE_EXPORTS(ZEVRA_VISIT)
#undef ZEVRA_VISIT
}

// The bytes of a row's vectors: 64 where the row needs the AVX-512 registers, 32 where it needs
// the AVX ones.
template <class Function>
std::size_t vectorBytes(const DispatchEntry<Function>& row)
{
    if (row.kind->extensionFeatures & features::OsAVX512)
        return 64;
    return (row.kind->systemFeatures & features::OsAVX) ? 32 : 16;
}

} // namespace zevra::test
