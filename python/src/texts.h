// SPDX-License-Identifier: BSD-3-Clause
// What each ufunc says in help(): one entry per Core operation, which is also the list of the
// Core ufuncs, with their names, identities and core dimensions (a zevCore_* operation of the
// export list without its entry here does not compile), and the Math functions' own lines.
#pragma once

#include <string_view>

namespace zevra::python {

struct CoreText {
    std::string_view operation;
    const char* name;
    int identity;          // for ufunc.reduce
    const char* signature; // the core dimensions of a generalized ufunc, else nullptr
    // numpy's ufunc whose rules give this one's types, else nullptr: the inputs' result type, as
    // numpy gives x1 * x2 + x3 and np.vecdot theirs
    const char* numpy;
    const char* summary;
    const char* details;
};

// Where the bits of the Core functions come from, said once for every element-wise ufunc.
#define ZEVRA_ELEMENTWISE_BITS                                                                      \
    " Every result is the zevra function's, bit for bit, on every layout numpy hands over "          \
    "(strided, broadcast, cast or misaligned operands), and the same on every x86-64 processor."

inline constexpr CoreText coreTexts[] = {
    {"Add", "add", PyUFunc_Zero, nullptr, "add", "x1 + x2, element by element.",
     "Integers wrap around in the result type; floats are one IEEE operation, rounded once. A widening "
     "loop such as uint8, uint8 -> uint16 (exact sums) is chosen with dtype= or signature=, as numpy "
     "chooses among its own loops."
     ZEVRA_ELEMENTWISE_BITS},
    {"Subtract", "subtract", PyUFunc_None, nullptr, "subtract", "x1 - x2, element by element.",
     "Integers wrap around in the result type (uint8, uint8 -> uint16 gives 65535 for 0 - 1); floats are "
     "one IEEE operation, rounded once. Widening loops are chosen with dtype= or signature=."
     ZEVRA_ELEMENTWISE_BITS},
    {"Multiply", "multiply", PyUFunc_One, nullptr, "multiply", "x1 * x2, element by element.",
     "Integers keep the low bits of the product in the result type; the widening loops are exact. Floats "
     "are one IEEE operation, rounded once. Widening loops are chosen with dtype= or signature=."
     ZEVRA_ELEMENTWISE_BITS},
    {"Negate", "negate", PyUFunc_None, nullptr, "negative", "-x, element by element.",
     "The most negative integer stays itself; a float has its sign bit flipped and nothing else (NaN "
     "payloads kept, no floating-point flag raised)."
     ZEVRA_ELEMENTWISE_BITS},
    {"MultiplyAdd", "multiply_add", PyUFunc_None, nullptr, nullptr, "x1 * x2 + x3, element by element.",
     "The product is rounded, then the sum: never a fused multiply-add. Where x2 is one value for a whole "
     "run (a scalar, or an axis numpy broadcasts), the form that takes it as a scalar and adds into x3 "
     "in place runs; both give the same bits."
     ZEVRA_ELEMENTWISE_BITS},
    {"DotProduct", "dot", PyUFunc_None, "(n),(n)->()", nullptr, "The sum of x1[i] * x2[i] along the last axis.",
     "A generalized ufunc over rows: (n),(n)->(), each row summed by one call of the zevra function, with "
     "an accumulator in the element type (float32 rows add in float32). Every Intel core since "
     "Skylake and every AMD Zen adds strictly in order, as the portable code does; the tuned kernels of "
     "older processors (Intel up to Haswell, AMD up to Steamroller) add in partial sums that start where the row is 16- or 32-byte aligned, so "
     "there the last bits depend on the processor and on that alignment. A contiguous row is summed where "
     "it lies; a strided or misaligned row from a copy at a 64-byte boundary."},
    {"SumSquares", "sum_squares", PyUFunc_None, "(n)->()", nullptr, "The sum of x[i] * x[i] along the last axis.",
     "A generalized ufunc over rows: (n)->(), each row summed by one call of the zevra function; the "
     "order of the additions is that of dot."},
};

// What help() says of a Math function besides what math/functions.h says of it (its name, where
// its accuracy is measured and bounded, its special values): what it computes, what sets it
// apart, and where older processors' kernels differ. A function without its entry here gets its
// ufunc all the same, with the lines the list gives.
struct MathText {
    std::string_view name;
    const char* summary;
    const char* notes;
};

inline constexpr MathText mathTexts[] = {
    {"exp", "The exponential e**x of each element.",
     "exp(1.0) is 2.7182818284590455, one ulp above math.e. Older processors' kernels differ in "
     "rare cases: the Nehalem kernel gives +inf at exactly 709.782712893384, the Nehalem and Sandy "
     "Bridge kernels quiet a signaling NaN, the Bulldozer kernel fuses multiply-adds and may differ "
     "in the last bit."},
    {"log", "The natural logarithm of each element.",
     "log(-0.0) is NaN, as of every input with the sign bit set. Older processors' kernels differ in "
     "rare cases: the Nehalem and Sandy Bridge kernels in the last bit where the mantissa is "
     "exactly sqrt(2), and in the sign of the NaN of a negative input; the Bulldozer kernel fuses "
     "multiply-adds and may differ in the last bit."},
    {"sin", "The sine of each element, in radians.",
     "sin(-0.0) is +0.0. Every finite argument is reduced by its nearest multiple of pi/2: in three "
     "parts below 524288.61698514968 where that keeps the bounds, exactly everywhere else (from there "
     "up to the largest double, and below it for the arguments so near a multiple that three parts "
     "would lose bits), against 1216 bits of 2/pi, with the same bits on every processor. Of older "
     "processors' kernels, the "
     "Nehalem and Sandy Bridge ones give the same bits; the Bulldozer kernel fuses multiply-adds "
     "and may differ in the last bit."},
    {"tan", "The tangent of each element, in radians.",
     "tan(-0.0) is +0.0. Every finite argument is reduced by its nearest multiple of pi/2, as "
     "sin's. Of older processors' kernels, the only one, Bulldozer's, "
     "fuses multiply-adds and may differ in the last bit."},
};

// Said of every Math function, next to its bounds.
inline constexpr const char* mathModes =
    "The bounds hold in the default floating-point mode only, round-to-nearest without flush-to-zero "
    "or denormals-are-zero; the function computes in the caller's modes, where the implementations "
    "that agree in the default one still give the same bits but the results are not bounded: under "
    "FE_DOWNWARD sin(1.5707935039795053) is 1.0000000002448841, and with flush-to-zero and "
    "denormals-are-zero (which any object built with -ffast-math sets when it is loaded) log(5e-324) is "
    "-inf and exp(-740) is 0";

// Said of every Math function.
inline constexpr const char* mathBits =
    "Every Intel core since Skylake and every AMD Zen runs the portable arithmetic (in AVX2 or AVX-512 "
    "lanes where it has them): the same bits on all of them; older processors (Intel up to Haswell, AMD up to "
    "Steamroller and Jaguar) run tuned kernels. The call raises no floating-point warning: the status "
    "flags carry no meaning here (an infinite or NaN input may raise 'invalid' on its way to the "
    "specified result).";

} // namespace zevra::python
