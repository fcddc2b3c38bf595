// SPDX-License-Identifier: BSD-3-Clause
// ln x on lanes, written once for every implementation of log; log::Variant names everything in
// which they differ.
//
// x = 2^e * m with m in [sqrt(2)/2, sqrt(2)) (subnormals normalised exactly first); ln(1 + f)
// with f = m - 1 is a degree-20 polynomial; the result adds e ln 2 in two parts. Negative inputs,
// zeros, infinities and NaNs are replaced at the end.
//
// Every step is one rounded operation of the lanes type; mulAdd is the one step that the fused
// kernel fuses (simd/scalar.h), rounded twice everywhere else. The steps run for all N vectors of
// a block at once, one Horner step across all of them at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/inline.h"
#include "math/constants.h"

namespace zevra::math::inline ZEVRA_TARGET {
namespace log {

inline constexpr double SQRT2 = fromBits(0x3FF6A09E667F3BCD);
inline constexpr double TWO52 = fromBits(0x4330000000000000); // normaliser of subnormal inputs
inline constexpr double SMALLEST_NORMAL = fromBits(0x0010000000000000); // DBL_MIN, 2^-1022
inline constexpr uint64_t SHIFT_BIASED = 0x4337FFFFFFFFFC01;  // the pattern of SHIFT minus 1023
inline constexpr uint64_t MANT_MASK = 0x000FFFFFFFFFFFFF;
inline constexpr uint64_t EXPONENT_ONE = 0x0010000000000000;  // 1 in the exponent field
inline constexpr double EXP_BASE = fromBits(0x41F8000000000000);           // 1.5 * 2^32
inline constexpr double EXP_BASE_NORMAL = fromBits(0x41F800003FF00000);    // 1.5 * 2^32 + 1023
inline constexpr double EXP_BASE_SUBNORMAL = fromBits(0x41F8000083100000); // 1.5 * 2^32 + 1023 + 1074
inline constexpr uint64_t MINUS_INFINITY_BITS = 0xFFF0000000000000;

// Q20, Q19, ..., Q2, signed: q(f) = f + f^2 (Q2 + Q3 f + ... + Q20 f^18).
// Not inline: where a build emits the array (a sanitizer build does), each object has its own
// copy rather than a weak symbol, which kernel objects must not define.
constexpr double coefficients[] = {
    fromBits(0xBF9CC4EC078138E3), fromBits(0x3FB0266CD08DB2F2), fromBits(0xBFB1654764F478EC),
    fromBits(0x3FAEA17E14773369), fromBits(0xBFAEED2E2BB64B2E), fromBits(0x3FB0F23916A44515),
    fromBits(0xBFB25480A82633AF), fromBits(0x3FB3B4ED39194B87), fromBits(0xBFB554D5ACD502AB),
    fromBits(0x3FB745980F3FB889), fromBits(0xBFB9999C5BE751E3), fromBits(0x3FBC71C90DB06248),
    fromBits(0xBFBFFFFFFBD8606D), fromBits(0x3FC249248DAE4B2A), fromBits(0xBFC55555554A6A2B),
    fromBits(0x3FC9999999A43E4F), fromBits(0xBFD00000000013C7), fromBits(0x3FD5555555555103),
    fromBits(0xBFDFFFFFFFFFFFF2),
};

// The NaNs that negative inputs give.
inline constexpr uint64_t DEFAULT_NAN = 0xFFF8000000000000; // 0.0 / 0.0 and +inf * 0 on x86-64
inline constexpr uint64_t QNAN = 0x7FF8000000000000;

// How x is split into its exponent and its mantissa; both give the same e and m for every
// positive finite input, subnormals normalised exactly.
enum class Decomposition {
    // On the 64-bit integer lanes: the exponent field, and for a subnormal, the exponent of its
    // mantissa made a double by an OR and a subtraction. That is exactly the shift by the
    // number of leading zeros that normalises it.
    integer,
    // Without 256-bit integer operations: the exponent field placed in the low bits of a large
    // double and subtracted as a double, the subnormals' in a select.
    floatingPoint,
};

enum class Boundary {
    atLeastSqrt2, // m >= SQRT2 is halved
    aboveSqrt2,   // m > SQRT2 is halved; m = SQRT2 exactly may then differ in the last bit
};

// The substitutions of special values, each replacing the one before.
enum class SpecialOrder {
    // +inf and NaNs without the sign bit are returned unchanged, then +0 gives -inf, then every
    // input with the sign bit gives the negative-input NaN, NaNs with the sign bit included.
    signLast,
    // +0 and -0 give -inf, then inputs with the sign bit the negative-input NaN, then +inf and
    // every NaN are returned unchanged, NaNs with the sign bit included.
    nanLast,
};

// What the implementations of log differ in; the lanes type adds whether mulAdd is fused.
struct Variant {
    Decomposition decomposition;
    Boundary boundary;
    uint64_t negativeNaN; // the NaN of negative inputs, -0 and -inf
    SpecialOrder order;
    Ln2Split ln2; // the reconstruction y = q + k * trailing + k * leading
};

inline constexpr Variant reference{
    .decomposition = Decomposition::integer,
    .boundary = Boundary::atLeastSqrt2,
    .negativeNaN = DEFAULT_NAN,
    .order = SpecialOrder::signLast,
    .ln2 = Ln2Split::highLow,
};

// The kernels' two forms. Form A, on the integer lanes, is every path of the Nehalem kernel and
// the one-element path of the 4-lane kernels; form B, with no 256-bit integer operation, is the
// 4-lane main loops'. Both halve m only above SQRT2, and return NaNs of either sign unchanged.
inline constexpr Variant formA{
    .decomposition = Decomposition::integer,
    .boundary = Boundary::aboveSqrt2,
    .negativeNaN = QNAN,
    .order = SpecialOrder::nanLast,
    .ln2 = Ln2Split::highLow,
};

inline constexpr Variant formB{
    .decomposition = Decomposition::floatingPoint,
    .boundary = Boundary::aboveSqrt2,
    .negativeNaN = DEFAULT_NAN, // made as +inf * 0
    .order = SpecialOrder::nanLast,
    .ln2 = Ln2Split::highLow,
};

// Form A of the Bulldozer kernel's one-element path: its fused reconstruction adds k * LN2_TAIL,
// then k * LN2, where its main loop adds k * LN2_LO, then k * LN2_HI, so the two paths may differ
// in the last bit.
inline constexpr Variant formARoundedLn2{
    .decomposition = Decomposition::integer,
    .boundary = Boundary::aboveSqrt2,
    .negativeNaN = QNAN,
    .order = SpecialOrder::nanLast,
    .ln2 = Ln2Split::roundedTail,
};

inline constexpr Named<Variant> variants[] = {
    {"reference", reference}, {"formA", formA}, {"formB", formB}, {"formARoundedLn2", formARoundedLn2}};

} // namespace log

template <class L, log::Variant variant>
struct Logarithm {
    using Lanes = L;
    using D = typename L::D;
    using I = typename L::I;
    using Mask = typename L::Mask;

    // Ordinary: every input is a positive normal number below +inf, whose decomposition needs no
    // normalisation and which special() leaves as it is.
    template <bool ordinaryInputs = false, std::size_t N>
    ZEVRA_ALWAYS_INLINE static void arithmetic(const D (&x)[N], D (&y)[N])
    {
        using namespace log;
        D k[N], f[N], q[N];
        ZEVRA_EACH_REGISTER
        for (std::size_t v = 0; v < N; ++v) {
            D m;
            decompose<ordinaryInputs>(x[v], k[v], m);
            f[v] = L::sub(m, L::constant(ONE)); // exact
        }
        Parked<L, N> parked; // the exponents, until the reconstruction
        if constexpr (N > 1)
            parked.park(k);
        linearPlusSquareTimes<L>(coefficients, f, q); // ln(1 + f)
        if constexpr (N > 1)
            parked.unpark(k);
        constexpr double leadingPart = ln2Leading(variant.ln2), trailingPart = ln2Trailing(variant.ln2);
        ZEVRA_EACH_REGISTER
        for (std::size_t v = 0; v < N; ++v) {
            y[v] = L::mulAdd(k[v], L::constant(trailingPart), q[v]);
            y[v] = L::mulAdd(k[v], L::constant(leadingPart), y[v]);
        }
    }

    template <std::size_t N>
    ZEVRA_ALWAYS_INLINE static bool ordinary(const D (&x)[N])
    {
        using namespace log;
        const D smallest = L::constant(SMALLEST_NORMAL), infinity = L::constantBits(EXP_MASK);
        Mask all = L::both(L::greaterEqual(x[0], smallest), L::less(x[0], infinity));
        ZEVRA_EACH_REGISTER
        for (std::size_t v = 1; v < N; ++v)
            all = L::both(all, L::both(L::greaterEqual(x[v], smallest), L::less(x[v], infinity)));
        return L::allOf(all);
    }

    ZEVRA_ALWAYS_INLINE static D special(D x, D y)
    {
        using namespace log;
        const D zero = L::constant(0.0), infinity = L::constantBits(EXP_MASK);
        constexpr uint64_t negativeNaN = variant.negativeNaN;
        const D minusInfinity = L::constantBits(MINUS_INFINITY_BITS), nan = L::constantBits(negativeNaN);
        if constexpr (variant.order == SpecialOrder::signLast) {
            y = L::select(L::notLess(x, infinity), x, y);
            y = L::select(L::equal(x, zero), minusInfinity, y);
            y = L::selectNegative(x, nan, y);
        } else {
            y = L::select(L::equal(x, zero), minusInfinity, y);
            y = L::selectNegative(x, nan, y);
            y = L::select(L::notLess(x, infinity), x, y);
        }
        return y;
    }

private:
    // k = e as a double and m in [sqrt(2)/2, sqrt(2)), for every positive finite x; the other
    // inputs give values that special() replaces.
    template <bool ordinaryInput>
    ZEVRA_ALWAYS_INLINE static void decompose(D x, D& k, D& m)
    {
        using namespace log;
        // A subnormal's mantissa. Of the fraction bits alone: the exponent field of a normal x ORed
        // with TWO52's could make a signalling NaN (for 1 <= x < 1.5, say), whose subtraction
        // raises the invalid-operation flag though its value is never used.
        const D fraction = L::bitAnd(x, L::constantBits(MANT_MASK));
        const D normalised = L::sub(L::bitOr(fraction, L::constant(TWO52)), L::constant(TWO52));
        if constexpr (variant.decomposition == Decomposition::integer) {
            // The biased exponent E; a negative input keeps its sign bit in E, as bit 11.
            I X = L::bits(x);
            I E = L::template shiftRight<52>(X);
            if constexpr (!ordinaryInput) {
                const Mask subnormal = L::isZero64(E);
                E = L::select(subnormal, L::sub64(L::template shiftRight<52>(L::bits(normalised)), L::integer(1074)), E);
                X = L::select(subnormal, L::bits(normalised), X);
            }
            // The pattern of ONE supplies the exponent field of m.
            I M = L::bitOr(L::bitAnd(X, L::integer(MANT_MASK)), L::bits(L::constant(ONE)));
            const Mask halve = above(L::fromBits(M));
            E = L::add64(E, L::keepWhere(halve, L::integer(1)));
            M = L::sub64(M, L::keepWhere(halve, L::integer(EXPONENT_ONE))); // m * HALF, exactly
            m = L::fromBits(M);
            k = L::sub(L::fromBits(L::add64(E, L::integer(SHIFT_BIASED))), L::constant(SHIFT)); // E - 1023
        } else {
            static_assert(!ordinaryInput, "the shortcut for ordinary inputs is that of the integer decomposition");
            // Ordered: true for zeros, subnormals and negative inputs, false for NaNs.
            const Mask small = L::less(x, L::constant(SMALLEST_NORMAL));
            const D V = L::select(small, normalised, x);
            m = L::bitOr(L::bitAnd(V, L::constantBits(MANT_MASK)), L::constant(ONE));
            // EXP_BASE + E, E the exponent field of V: the field moved into the lower half of the
            // lane, under the upper half of EXP_BASE.
            const D field = L::upperToLower32(L::bitAnd(V, L::constantBits(EXP_MASK)));
            const D based = L::blendUpper32(field, L::constant(EXP_BASE));
            k = L::sub(based, L::select(small, L::constant(EXP_BASE_SUBNORMAL), L::constant(EXP_BASE_NORMAL)));
            const Mask halve = above(m);
            k = L::add(k, L::keepWhere(halve, L::constant(ONE)));
            m = L::select(halve, L::mul(m, L::constant(HALF)), m);
        }
    }

    ZEVRA_ALWAYS_INLINE static Mask above(D m)
    {
        if constexpr (variant.boundary == log::Boundary::atLeastSqrt2)
            return L::greaterEqual(m, L::constant(log::SQRT2));
        else
            return L::greater(m, L::constant(log::SQRT2));
    }
};

} // namespace zevra::math::inline ZEVRA_TARGET
