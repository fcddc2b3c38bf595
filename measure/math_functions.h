// SPDX-License-Identifier: BSD-3-Clause
// The Math functions of math/functions.h as the measuring programs use them: each export with its
// dispatch table and its FMA3 twin, the ranges its accuracy is measured on, the inputs whose
// results are special values, the further inputs where its implementations turn, and how inputs
// are drawn from a range.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "library/dispatch_tables.h"
#include "math/functions.h"
#include "measure/fma3_twins.h"
#include "measure/implementations.h"
#include "measure/worst_inputs.h"
#include "zevra.h"

namespace zevra::measure {

using MathFunction = zevStatus(const zev64f*, zev64f*, zevSize);
using MathImplementation = Implementation<MathFunction>;

// In the order of ZEVRA_MATH_FUNCTIONS.
enum class Function {
#define ZEVRA_FUNCTION(exportName, name, ...) name,
    ZEVRA_MATH_FUNCTIONS(ZEVRA_FUNCTION)
#undef ZEVRA_FUNCTION
};

struct MathExport {
    Function function;
    const char* exportName; // zevMath_Exp_V64f_V64f
    const char* name;       // exp
    DispatchTable<MathFunction> table;
    MathFunction* twin; // its Bulldozer kernel built with FMA3; null if it has none (or unlinked)
};

inline const MathExport mathExports[] = {
#define ZEVRA_EXPORT(exportName, name, ...) \
    {Function::name, #exportName, #name, tables::exportName, &bulldozer_fma3::exportName},
    ZEVRA_MATH_FUNCTIONS(ZEVRA_EXPORT)
#undef ZEVRA_EXPORT
};

inline const MathExport& exportOf(Function function) { return mathExports[static_cast<std::size_t>(function)]; }

inline std::vector<MathImplementation> implementationsOf(const MathExport& function)
{
    return implementationsOf(function.table, function.twin);
}

inline std::vector<MathImplementation> runnableImplementationsOf(const MathExport& function)
{
    return runnableImplementationsOf(function.table, function.twin);
}

// How inputs are drawn from a range (math/functions.h).
enum class Draw { uniform, magnitudes, signedMagnitudes, subnormals, nearHalfPeriods };

struct Range {
    Function function;
    const char* label;
    Draw draw;
    double low, high;
    double bound; // the largest error asserted, in ulps; 0 where it is measured, not asserted
    uint64_t seed;
};

inline constexpr Range ranges[] = {
#define ZEVRA_RANGE(function, label, draw, low, high, bound, seed) {Function::function, label, Draw::draw, low, high, bound, seed},
    ZEVRA_MATH_ACCURACY(ZEVRA_RANGE)
#undef ZEVRA_RANGE
};

// Whether x lies in a range: the inputs its draw can give, up to the rounding of its ends.
inline bool contains(const Range& range, double x)
{
    switch (range.draw) {
    case Draw::uniform:
        return range.low <= x && x <= range.high;
    case Draw::magnitudes:
    case Draw::subnormals:
        return range.low <= x && x <= range.high;
    case Draw::signedMagnitudes:
        return range.low <= std::fabs(x) && std::fabs(x) <= range.high;
    case Draw::nearHalfPeriods: {
        const double k = std::nearbyint(x / 1.5707963267948966);
        return range.low <= k && k <= range.high && std::fabs(x - k * 1.5707963267948966) <= 1e-9;
    }
    }
    return false;
}

// The bound that holds for x: the smallest of the asserted bounds of the function's ranges that
// hold x; 0 if none asserts one.
inline double boundAt(Function function, double x)
{
    double bound = 0;
    for (const Range& range : ranges)
        if (range.function == function && range.bound && contains(range, x) && (bound == 0 || range.bound < bound))
            bound = range.bound;
    return bound;
}

// The worst arguments that tools/zevra-accuracy-search found, per range and implementation
// (measure/worst_inputs.h, which it writes): each with its range's label and the error the search
// measured in the implementation named.
struct WorstInput {
    Function function;
    const char* range;
    const char* implementation;
    double x;
    double ulps;
};

inline constexpr WorstInput worstInputs[] = {
#define ZEVRA_WORST_INPUT(function, range, implementation, x, ulps) {Function::function, range, implementation, x, ulps},
    ZEVRA_MATH_WORST_INPUTS(ZEVRA_WORST_INPUT)
#undef ZEVRA_WORST_INPUT
};

// The range of a function with a label; null if there is none.
inline const Range* rangeNamed(Function function, const char* label)
{
    for (const Range& range : ranges)
        if (range.function == function && std::string_view(range.label) == label)
            return &range;
    return nullptr;
}

// A function's first range, where it does its ordinary work.
inline const Range& ordinaryRange(Function function)
{
    for (const Range& range : ranges)
        if (range.function == function)
            return range;
    return ranges[0]; // a function without ranges fails the test of the lists first
}

struct TurningPoints {
    Function function;
    Draw draw;
    double low, high;
};

inline constexpr TurningPoints turningPoints[] = {
#define ZEVRA_TURNING(function, draw, low, high) {Function::function, Draw::draw, low, high},
    ZEVRA_MATH_TURNING_POINTS(ZEVRA_TURNING)
#undef ZEVRA_TURNING
};

// One input drawn from [low, high] (or the subnormals), from random 64-bit words: next() gives
// one. Only the words are used, no library distribution, so the inputs are the same everywhere.
template <class Words>
double drawInput(Draw draw, double low, double high, Words&& next)
{
    const auto unit = [&] { return double(next() >> 11) * 0x1p-53; }; // [0, 1)
    switch (draw) {
    case Draw::uniform:
        return low + (high - low) * unit();
    case Draw::magnitudes:
    case Draw::signedMagnitudes: {
        const uint64_t from = std::bit_cast<uint64_t>(low), to = std::bit_cast<uint64_t>(high);
        const double x = std::bit_cast<double>(from + next() % (to - from + 1));
        return draw == Draw::signedMagnitudes && (next() & 1) ? -x : x;
    }
    case Draw::subnormals: {
        const uint64_t mantissa = (next() & 0x000FFFFFFFFFFFFF) | 0x0008000000000000;
        return std::bit_cast<double>(mantissa >> (next() % 52));
    }
    case Draw::nearHalfPeriods: {
        const int64_t k = int64_t(low) + int64_t(next() % uint64_t(high - low + 1));
        return double(k) * 1.5707963267948966 + (2 * unit() - 1) * 1e-9;
    }
    }
    return 0;
}

enum class Special { none, nan, plusInfinity, minusInfinity, plusZero };

struct SpecialValue {
    enum When { above, below, signBit, zero, infinite };
    Function function;
    When when;
    double threshold;
    Special value;

    bool holds(double x) const
    {
        switch (when) {
        case above: return x > threshold;
        case below: return x < threshold;
        case signBit: return std::signbit(x);
        case zero: return x == 0;
        case infinite: return std::isinf(x);
        }
        return false;
    }
};

inline constexpr SpecialValue specialValues[] = {
#define ZEVRA_SPECIAL(function, when, threshold, value) \
    {Function::function, SpecialValue::when, threshold, Special::value},
    ZEVRA_MATH_SPECIAL_VALUES(ZEVRA_SPECIAL)
#undef ZEVRA_SPECIAL
};

// The special value a function gives for x, if it is one.
inline Special specialOf(Function function, double x)
{
    if (std::isnan(x))
        return Special::nan;
    for (const SpecialValue& special : specialValues)
        if (special.function == function && special.holds(x))
            return special.value;
    return Special::none;
}

inline bool isSpecialValue(Special special, double y)
{
    switch (special) {
    case Special::nan: return std::isnan(y);
    case Special::plusInfinity: return y == std::numeric_limits<double>::infinity();
    case Special::minusInfinity: return y == -std::numeric_limits<double>::infinity();
    case Special::plusZero: return std::bit_cast<uint64_t>(y) == 0;
    case Special::none: break;
    }
    return false;
}

// Inputs of every special value of a function: NaNs, infinities, zeros, negative and huge numbers,
// and the doubles just past each threshold, those among them whose result is special.
inline std::vector<double> specialInputs(Function function)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<double> candidates = {
        std::bit_cast<double>(uint64_t(0x7FF8000000000000)), std::bit_cast<double>(uint64_t(0xFFF8000000000000)),
        std::bit_cast<double>(uint64_t(0x7FF0000000000001)), std::bit_cast<double>(uint64_t(0xFFF4000000001234)),
        inf, -inf, 0.0, -0.0, -std::numeric_limits<double>::denorm_min(), -1.0, -1e300, 1e10, -1e10, 710.0, -746.0};
    for (const SpecialValue& special : specialValues)
        if (special.function == function && special.when == SpecialValue::above)
            candidates.push_back(std::nextafter(special.threshold, inf));
        else if (special.function == function && special.when == SpecialValue::below)
            candidates.push_back(std::nextafter(special.threshold, -inf));
    std::vector<double> inputs;
    for (const double x : candidates)
        if (specialOf(function, x) != Special::none)
            inputs.push_back(x);
    return inputs;
}

} // namespace zevra::measure
