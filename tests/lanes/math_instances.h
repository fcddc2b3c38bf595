// The Math functions over a lanes type, with the reference's parameters and with those that the
// kernels state, walked like a kernel: the same source that the kernels instantiate, checked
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

// X(name, path...): every instance, in the order of MathInstances::functions: the reference's
// parameters and each kernel's.
#define ZEVRA_MATH_INSTANCES(X)                                                       \
    X(expReference, math::Exponential<L, math::exp::reference>)                      \
    X(expNehalem, math::Exponential<L, math::exp::nehalem>)                          \
    X(expSandyBridge, math::Exponential<L, math::exp::sandyBridge>)                  \
    X(expBulldozer, math::Exponential<L, math::exp::bulldozer>)                      \
    X(logReference, math::Logarithm<L, math::log::reference>)                        \
    X(logFormA, math::Logarithm<L, math::log::formA>)                                \
    X(logFormB, math::Logarithm<L, math::log::formB>)                                \
    X(logFormARoundedLn2, math::Logarithm<L, math::log::formARoundedLn2>)            \
    X(sinReference, math::Sine<L, math::sin::reference>)                             \
    X(sinFourLanes, math::Sine<L, math::sin::fourLanes>)                             \
    X(tanReference, math::Tangent<L, math::tan::reference>)                          \
    X(tanBulldozer, math::Tangent<L, math::tan::bulldozer>)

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
