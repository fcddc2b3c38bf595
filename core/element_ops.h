// SPDX-License-Identifier: BSD-3-Clause
// The arithmetic of one element, shared by the portable loops and the scalar steps of kernels.
//
// Integer results are computed in an unsigned type at least as wide as int, where wrapping is
// defined, and then truncated to the output type: that is exactly the "low bits of the
// mathematical result" of every Core function, and it keeps, say, 65535 * 65535 from overflowing
// a promoted int. Floating-point results are one IEEE operation in the element's own format.
//
// Kernels built for other instruction sets include this header too, so everything here lives in
// the namespace of the file's instruction sets (base/target.h).
#pragma once

#include <cstdint>
#include <type_traits>

#include "base/exact_arithmetic.h"
#include "base/inline.h"

namespace zevra::core::inline ZEVRA_TARGET {

template <class T>
using Modular = std::make_unsigned_t<std::common_type_t<T, unsigned>>;

// Widening by conversion: zero extension from unsigned inputs, sign extension from signed ones.
template <class Output, class Input>
ZEVRA_ALWAYS_INLINE Output widen(Input value)
{
    return Output(value);
}

struct Add {
    template <class T>
    ZEVRA_ALWAYS_INLINE static T apply(T a, T b)
    {
        if constexpr (std::is_floating_point_v<T>)
            return a + b;
        else
            return T(Modular<T>(a) + Modular<T>(b));
    }
};

struct Subtract {
    template <class T>
    ZEVRA_ALWAYS_INLINE static T apply(T a, T b)
    {
        if constexpr (std::is_floating_point_v<T>)
            return a - b;
        else
            return T(Modular<T>(a) - Modular<T>(b));
    }
};

struct Multiply {
    template <class T>
    ZEVRA_ALWAYS_INLINE static T apply(T a, T b)
    {
        if constexpr (std::is_floating_point_v<T>)
            return a * b;
        else
            return T(Modular<T>(a) * Modular<T>(b));
    }
};

// Integers wrap (the most negative value stays itself). Floats flip their sign bit and nothing
// else: no exception, NaN payloads kept, signalling NaNs stay signalling.
template <class T>
ZEVRA_ALWAYS_INLINE T negate(T a)
{
    if constexpr (std::is_same_v<T, float>)
        return bitCast<float>(bitCast<uint32_t>(a) ^ 0x80000000u);
    else if constexpr (std::is_same_v<T, double>)
        return bitCast<double>(bitCast<uint64_t>(a) ^ 0x8000000000000000u);
    else
        return T(Modular<T>(0) - Modular<T>(a));
}

// The operations of the element-wise functions that are not binary, named as in the export
// table (base/computational_exports.h); each has a loop of its own in core/elementwise.h.
struct Negate {
    template <class T>
    ZEVRA_ALWAYS_INLINE static T apply(T a)
    {
        return negate(a);
    }
};

// Rounded twice, never fused: the product is rounded to T before the sum.
struct MultiplyAdd {
    template <class T>
    ZEVRA_ALWAYS_INLINE static T apply(T a, T b, T c)
    {
        const T product = a * b;
        return T(product + c);
    }
};

} // namespace zevra::core::inline ZEVRA_TARGET
