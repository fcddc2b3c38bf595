// The Math functions over a lanes type, with the reference's parameters and with those that the
// kernels state, walked like a kernel: the same source that the kernels will instantiate, checked
// here against its scalar instantiation (tests/math_lanes_test.cpp). Included by the files built
// for each instruction set, so everything here has internal linkage.
#pragma once

#include "math/exp/exponential.h"
#include "math/log/logarithm.h"
#include "math/sin/sine.h"
#include "math/tan/tangent.h"
#include "math/walk.h"
#include "tests/lanes/lanes_checks.h"

namespace {
namespace math = zevra::math;

namespace variants {
using math::Ln2Split;
namespace exp = math::exp;
namespace log = math::log;
namespace sin = math::sin;

// No NaN test, x >= EXP_MAX overflows (Nehalem); no NaN test, +0 substituted first (Sandy Bridge);
// and with LN2 and LN2_TAIL for the fused reduction (Bulldozer).
constexpr exp::Variant expQuietedFromMax{exp::NaNInputs::quieted, exp::Overflow::fromMax, exp::FirstSubstitution::infinity, Ln2Split::highLow};
constexpr exp::Variant expQuietedZeroFirst{exp::NaNInputs::quieted, exp::Overflow::aboveMax, exp::FirstSubstitution::zero, Ln2Split::highLow};
constexpr exp::Variant expRoundedTail{exp::NaNInputs::quieted, exp::Overflow::aboveMax, exp::FirstSubstitution::zero, Ln2Split::roundedTail};

// The kernels' special-value order and boundary: integer decomposition with QNAN (Nehalem, and
// every head and tail), floating-point decomposition with +inf * 0 (the 4-lane main loops), and
// the fused heads' and tails' LN2 and LN2_TAIL.
constexpr log::Variant logIntegerQnan{log::Decomposition::integer, log::Boundary::aboveSqrt2, log::QNAN, log::SpecialOrder::nanLast, Ln2Split::highLow};
constexpr log::Variant logFloatingPoint{log::Decomposition::floatingPoint, log::Boundary::aboveSqrt2, log::DEFAULT_NAN, log::SpecialOrder::nanLast, Ln2Split::highLow};
constexpr log::Variant logIntegerRoundedTail{log::Decomposition::integer, log::Boundary::aboveSqrt2, log::QNAN, log::SpecialOrder::nanLast, Ln2Split::roundedTail};

constexpr sin::Variant sinCompareEqual{sin::Selection::compareEqual};
} // namespace variants

// X(name, path...): every instance, in the order of MathInstances::functions.
#define ZEVRA_MATH_INSTANCES(X)                                                   \
    X(expReference, math::Exponential<L, math::exp::reference>)                  \
    X(expQuietedFromMax, math::Exponential<L, variants::expQuietedFromMax>)      \
    X(expQuietedZeroFirst, math::Exponential<L, variants::expQuietedZeroFirst>)  \
    X(expRoundedTail, math::Exponential<L, variants::expRoundedTail>)            \
    X(logReference, math::Logarithm<L, math::log::reference>)                    \
    X(logIntegerQnan, math::Logarithm<L, variants::logIntegerQnan>)              \
    X(logFloatingPoint, math::Logarithm<L, variants::logFloatingPoint>)          \
    X(logIntegerRoundedTail, math::Logarithm<L, variants::logIntegerRoundedTail>) \
    X(sinReference, math::Sine<L, math::sin::reference>)                         \
    X(sinCompareEqual, math::Sine<L, variants::sinCompareEqual>)                 \
    X(tanReference, math::Tangent<L, math::tan::reference>)

enum MathInstance {
#define ZEVRA_NAME(name, ...) name,
    ZEVRA_MATH_INSTANCES(ZEVRA_NAME)
#undef ZEVRA_NAME
    mathInstanceCount
};

constexpr const char* mathInstanceNames[] = {
#define ZEVRA_NAME(name, ...) #name,
    ZEVRA_MATH_INSTANCES(ZEVRA_NAME)
#undef ZEVRA_NAME
};

// Blocks of 5 vectors on a 32-byte boundary, so that every phase of the walk is reached by short
// arrays; 4-lane vectors stored as halves, as the 4-lane kernels store them.
template <class Path>
zevStatus walked(const zev64f* x, zev64f* result, zevSize length)
{
    using L = typename Path::Lanes;
    return math::walk<math::Blocks{.vectors = 5, .alignment = 32, .halves = L::lanes == 4}, Path>(x, result, length);
}

template <class L>
constexpr zevra::test::MathFunction* mathInstancesOf[] = {
#define ZEVRA_INSTANCE(name, ...) walked<__VA_ARGS__>,
    ZEVRA_MATH_INSTANCES(ZEVRA_INSTANCE)
#undef ZEVRA_INSTANCE
};

} // namespace
