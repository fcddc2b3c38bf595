// SPDX-License-Identifier: BSD-3-Clause
// The portable Core functions against arithmetic written independently here: integers in 128 bits
// reduced to the output width, floats computed in a format wide enough that rounding its exact
// result once more to the element format gives the correctly rounded element result.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/computational_exports.h"
#include "tests/support/values.h"
#include "zevra.h"

namespace {
using namespace zevra::test;

// Checks the zevCore arithmetic functions against results worked out here by separate, wider
// arithmetic. Template checkers take a function pointer, feed it seeded random vectors and compare
// each output element with the reference; the test bodies pick the functions and element types.
// Further tests pin down literal edge cases, zero lengths and in-place calls. Integers must match
// after wrapping to the output width, and floats must match bit for bit, with NaN results of
// binary and multiply-add functions accepted whatever their payload.
class CoreReference : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first test of the suite, so the library is initialized
    // before a Core function is called.
    static void SetUpTestSuite() { zevLibrary_Init(); }
};

// binary64 holds the exact sum, difference and product of two binary32 values, and binary128
// those of two binary64 values, so one rounding to the element format is exact IEEE arithmetic.
template <class T>
using Wide = std::conditional_t<std::is_same_v<T, float>, double, __float128>;

// The enumerator names must equal the Op arguments in ZEVRA_BINARY_FUNCTIONS, because CHECK below
// pastes them after Operation::.
enum class Operation { Add, Subtract, Multiply };

template <class Out, class In>
Out expected(Operation operation, In a, In b)
{
    if constexpr (std::is_floating_point_v<Out>) {
        const Wide<Out> wa = a, wb = b;
        switch (operation) {
        case Operation::Add: return Out(wa + wb);
        case Operation::Subtract: return Out(wa - wb);
        default: return Out(wa * wb);
        }
    } else {
        // Sign or zero extension happens in the conversion to a 128-bit integer of In's signedness.
        using Exact = std::conditional_t<std::is_signed_v<In>, __int128, unsigned __int128>;
        // Unsigned 128-bit arithmetic wraps instead of overflowing, and the conversion to Out
        // keeps the low bits. For 8-bit 3 - 5 with a 16-bit output, the difference is 2^128 - 2
        // and its low 16 bits are 65534.
        const unsigned __int128 wa = Exact(a), wb = Exact(b);
        switch (operation) {
        case Operation::Add: return Out(wa + wb);
        case Operation::Subtract: return Out(wa - wb);
        default: return Out(wa * wb);
        }
    }
}

template <class T>
bool sameValue(T actual, T wanted)
{
    if constexpr (std::is_floating_point_v<T>) {
        // Which NaN a NaN operand gives is the processor's business; any NaN is the right answer.
        if (std::isnan(wanted))
            return std::isnan(actual);
    }
    // Comparing bits tells +0.0 from -0.0, which == would treat as equal.
    return bitsOf(actual) == bitsOf(wanted);
}

// An odd length leaves a remainder for a loop that handles 2, 4, 8 or more elements at a time:
// 4099 = 512 * 8 + 3.
constexpr std::size_t count = 4099;

template <class In, class Out>
void checkBinary(const char* name, Operation operation, zevStatus (*function)(const In*, const In*, Out*, zevSize))
{
    const std::vector<In> x = randomValues<In>(count, 1), y = randomValues<In>(count, 2);
    std::vector<Out> result(count);
    // A failed ASSERT returns from this helper only, so the calling test goes on to the next
    // function in its list.
    ASSERT_EQ(function(x.data(), y.data(), result.data(), count), zevStatusOk) << name;
    // The unary + in the message promotes 8-bit elements to int, so they print as numbers and not
    // as characters.
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_TRUE(sameValue(result[i], expected<Out>(operation, x[i], y[i])))
            << name << " at " << i << ": " << +x[i] << ", " << +y[i] << " gave " << +result[i];
}

TEST_F(CoreReference, AddSubtractMultiplyMatchIndependentArithmetic)
{
#define CHECK(name, family, operation, shape, In, Out, ...) ZEVRA_CHECK_##shape(name, operation, In, Out)
#define ZEVRA_CHECK_binary(name, operation, In, Out) checkBinary<In, Out>(#name, Operation::operation, name);
#define ZEVRA_CHECK_unary(...)
#define ZEVRA_CHECK_ternary(...)
#define ZEVRA_CHECK_scalarInPlace(...)
    ZEVRA_ELEMENTWISE_EXPORTS(CHECK)
#undef CHECK
#undef ZEVRA_CHECK_binary
#undef ZEVRA_CHECK_unary
#undef ZEVRA_CHECK_ternary
#undef ZEVRA_CHECK_scalarInPlace
}

template <class T>
void checkNegate(zevStatus (*function)(const T*, T*, zevSize))
{
    const std::vector<T> x = randomValues<T>(count, 3);
    std::vector<T> result(count);
    ASSERT_EQ(function(x.data(), result.data(), count), zevStatusOk);
    for (std::size_t i = 0; i < count; ++i) {
        if constexpr (std::is_floating_point_v<T>) {
            // For a 32-bit float this is 1 << 31, or 0x80000000. The comparison below bypasses
            // sameValue because a NaN has to keep its payload here.
            const auto signBit = decltype(bitsOf(T()))(1) << (sizeof(T) * 8 - 1);
            ASSERT_EQ(bitsOf(result[i]), bitsOf(x[i]) ^ signBit) << i; // exactly the sign bit, NaNs included
        } else {
            // Widening first keeps the negation of the smallest value defined: for 8 bits, -128
            // becomes 128, which converts back to -128.
            ASSERT_EQ(result[i], T(-(__int128)x[i])) << i;
        }
    }
}

TEST_F(CoreReference, NegateMatchesIndependentArithmetic)
{
    checkNegate(zevCore_Negate_V8s_V8s);
    checkNegate(zevCore_Negate_V16s_V16s);
    checkNegate(zevCore_Negate_V32s_V32s);
    checkNegate(zevCore_Negate_V64s_V64s);
    checkNegate(zevCore_Negate_V32f_V32f);
    checkNegate(zevCore_Negate_V64f_V64f);
}

// The product rounded to T, then the sum rounded: two roundings, as the Core functions specify.
template <class T>
T multiplyAddTwice(T x, T y, T z)
{
    // The conversion to T is the first rounding. Keeping the product in the wide type would carry
    // its extra bits into the sum and give nearly a fused result.
    const T product = T(Wide<T>(x) * Wide<T>(y));
    return T(Wide<T>(product) + Wide<T>(z));
}

template <class T>
void checkMultiplyAdd(zevStatus (*vectors)(const T*, const T*, const T*, T*, zevSize),
                      zevStatus (*scaled)(const T*, const T*, T*, zevSize))
{
    const std::vector<T> x = randomValues<T>(count, 4), y = randomValues<T>(count, 5), z = randomValues<T>(count, 6);
    std::vector<T> result(count);
    ASSERT_EQ(vectors(x.data(), y.data(), z.data(), result.data(), count), zevStatusOk);
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_TRUE(sameValue(result[i], multiplyAddTwice(x[i], y[i], z[i]))) << i;

    // The scaled form computes x[i] * s + z[i] over its third argument, so each multiplier starts
    // from a fresh copy and z stays intact for the reference.
    for (const T s : edgeValues<T>()) {
        std::vector<T> inPlace = z;
        ASSERT_EQ(scaled(x.data(), &s, inPlace.data(), count), zevStatusOk);
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_TRUE(sameValue(inPlace[i], multiplyAddTwice(x[i], s, z[i]))) << s << " at " << i;
    }
}

TEST_F(CoreReference, MultiplyAddMatchesIndependentArithmetic)
{
    checkMultiplyAdd(zevCore_MultiplyAdd_V32fV32fV32f_V32f, zevCore_MultiplyAdd_V32fS32fIV32f_IV32f);
    checkMultiplyAdd(zevCore_MultiplyAdd_V64fV64fV64f_V64f, zevCore_MultiplyAdd_V64fS64fIV64f_IV64f);
}

// Finite values of moderate size, so the sums stay finite and their bits meaningful.
template <class T>
std::vector<T> moderateValues(std::size_t n, uint64_t seed)
{
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> magnitude(-20.0, 20.0);
    std::vector<T> values(n);
    // One draw is scaled to a fraction between -1 and 1, the other is truncated to an exponent
    // from -20 to 19. Values thus stay within 2^19, products within 2^38, and a sum of 4099
    // products below 2^51, far inside the binary32 range.
    for (T& value : values)
        value = T(std::ldexp(magnitude(generator) / 20.0, int(magnitude(generator))));
    return values;
}

template <class T>
void checkReductions(zevStatus (*dot)(const T*, const T*, T*, zevSize), zevStatus (*squares)(const T*, T*, zevSize))
{
    const std::vector<T> x = moderateValues<T>(count, 7), y = moderateValues<T>(count, 8);
    // The shorter lengths reuse the front of the same vectors, so x and y must hold at least count
    // elements.
    for (const std::size_t n : {std::size_t(1), std::size_t(2), std::size_t(31), count}) {
        T wantedDot = T(0), wantedSquares = T(0);
        for (std::size_t i = 0; i < n; ++i) {
            // Each product and each partial sum is rounded to T. Regrouping the terms into several
            // partial sums would generally round differently and change the final bits.
            wantedDot = T(Wide<T>(wantedDot) + Wide<T>(T(Wide<T>(x[i]) * Wide<T>(y[i]))));
            wantedSquares = T(Wide<T>(wantedSquares) + Wide<T>(T(Wide<T>(x[i]) * Wide<T>(x[i]))));
        }
        // The preset -1 makes a dot product that stores nothing fail; the sum of squares then has
        // to replace the dot product left here.
        T result = T(-1);
        ASSERT_EQ(dot(x.data(), y.data(), &result, n), zevStatusOk);
        EXPECT_EQ(bitsOf(result), bitsOf(wantedDot)) << n;
        ASSERT_EQ(squares(x.data(), &result, n), zevStatusOk);
        EXPECT_EQ(bitsOf(result), bitsOf(wantedSquares)) << n;
    }
}

TEST_F(CoreReference, ReductionsAddTermsStrictlyInOrder)
{
    checkReductions(zevCore_DotProduct_V32fV32f_S32f, zevCore_SumSquares_V32f_S32f);
    checkReductions(zevCore_DotProduct_V64fV64f_S64f, zevCore_SumSquares_V64f_S64f);
}

// One element through a binary function.
template <class In, class Out>
Out one(zevStatus (*function)(const In*, const In*, Out*, zevSize), In x, In y)
{
    // In is deduced from the function pointer and from both operands, so callers must cast
    // literals to the exact element type or deduction fails.
    Out result{};
    function(&x, &y, &result, 1);
    return result;
}

TEST_F(CoreReference, IntegerEdgeCases)
{
    // 200 + 100 = 300, and 300 - 256 = 44.
    EXPECT_EQ(one(zevCore_Add_V8uV8u_V8u, zev8u(200), zev8u(100)), 44);
    EXPECT_EQ(one(zevCore_Add_V8uV8u_V16u, zev8u(255), zev8u(255)), 510);
    // The difference is reduced at the output width: -2 becomes 65536 - 2. Wrapping at 8 bits
    // first would give 254.
    EXPECT_EQ(one(zevCore_Subtract_V8uV8u_V16u, zev8u(3), zev8u(5)), 65534);
    EXPECT_EQ(one(zevCore_Subtract_V8uV8u_V16u, zev8u(0), zev8u(1)), 65535);
    EXPECT_EQ(one(zevCore_Subtract_V16uV16u_V32u, zev16u(0), zev16u(1)), 4294967295u);
    EXPECT_EQ(one(zevCore_Subtract_V32uV32u_V64u, zev32u(0), zev32u(1)), 18446744073709551615u);
    EXPECT_EQ(one(zevCore_Subtract_V8sV8s_V16s, zev8s(-128), zev8s(127)), -255);
    EXPECT_EQ(one(zevCore_Multiply_V8uV8u_V8u, zev8u(16), zev8u(17)), 16);
    EXPECT_EQ(one(zevCore_Multiply_V8sV8s_V16s, zev8s(-128), zev8s(-128)), 16384);
    // 65535 is -1 modulo 65536, so its square is 1.
    EXPECT_EQ(one(zevCore_Multiply_V16uV16u_V16u, zev16u(65535), zev16u(65535)), 1);
    // This product fits 32 unsigned bits but exceeds the signed maximum 2147483647, so a signed
    // intermediate would not hold it.
    EXPECT_EQ(one(zevCore_Multiply_V16uV16u_V32u, zev16u(65535), zev16u(65535)), 4294836225u);
    EXPECT_EQ(one(zevCore_Multiply_V16sV16s_V32s, zev16s(-32768), zev16s(-32768)), 1073741824);
    EXPECT_EQ(one(zevCore_Multiply_V32uV32u_V64u, zev32u(4294967295u), zev32u(4294967295u)), 18446744065119617025u);
    // -2^31 * (2^31 - 1) = -2^62 + 2^31. The smallest value is written as a subtraction because
    // 2147483648 does not fit an int.
    EXPECT_EQ(one(zevCore_Multiply_V32sV32s_V64s, zev32s(-2147483647 - 1), zev32s(2147483647)), -4611686016279904256);

    const zev8s mostNegative = -128;
    zev8s negated = 0;
    zevCore_Negate_V8s_V8s(&mostNegative, &negated, 1);
    EXPECT_EQ(negated, -128);
}

TEST_F(CoreReference, FloatingPointEdgeCases)
{
    // The product 1 + 2^-11 is rounded before the sum, which then cancels exactly; fused, 2^-24.
    const zev32f x = std::bit_cast<float>(0x3F800800u), z = std::bit_cast<float>(0xBF801000u);
    zev32f result = -1.0f;
    // x is 1 + 2^-12, whose square is 1 + 2^-11 + 2^-24. The last term is half a unit in the last
    // place, and the tie goes to the even neighbour 1 + 2^-11, which is exactly -z.
    zevCore_MultiplyAdd_V32fV32fV32f_V32f(&x, &x, &z, &result, 1);
    EXPECT_EQ(std::bit_cast<uint32_t>(result), 0u);

    // The binary32 accumulator holding 1e8 does not change when 1 is added.
    const zev32f terms[] = {1e8f, 1.0f, -1e8f}, ones[] = {1.0f, 1.0f, 1.0f};
    // Neighbouring binary32 values near 1e8 are 8 apart, so the 1 is rounded away and the last
    // term brings the sum to 0; exact summation would give 1.
    zevCore_DotProduct_V32fV32f_S32f(terms, ones, &result, 3);
    EXPECT_EQ(result, 0.0f);

    // The accumulator starts at +0.0, and +0.0 + -0.0 is +0.0.
    const zev64f minusZero = -0.0, one = 1.0;
    zev64f dot = -1.0;
    zevCore_DotProduct_V64fV64f_S64f(&minusZero, &one, &dot, 1);
    // The bits are compared because -0.0 == 0.0 would also hold for a sum that started from the
    // first product.
    EXPECT_EQ(std::bit_cast<uint64_t>(dot), 0u);

    const zev32f signalling = std::bit_cast<float>(0x7F800001u), zero = 0.0f;
    zev32f negated[2];
    const zev32f inputs[2] = {zero, signalling};
    // Computing 0 - x instead would fail on both inputs: 0 - 0 is +0.0, and arithmetic on a
    // signalling NaN sets its quiet bit, 0x00400000.
    zevCore_Negate_V32f_V32f(inputs, negated, 2);
    EXPECT_EQ(std::bit_cast<uint32_t>(negated[0]), 0x80000000u);
    EXPECT_EQ(std::bit_cast<uint32_t>(negated[1]), 0xFF800001u); // still signalling
}

TEST_F(CoreReference, LengthZeroTouchesNothingButReductionsStoreZero)
{
    zev32u untouched[1] = {0xDEADBEEF};
    const zev32u input[1] = {1};
    EXPECT_EQ(zevCore_Add_V32uV32u_V32u(input, input, untouched, 0), zevStatusOk);
    // With length 0 null pointers are accepted and the status is still zevStatusOk.
    EXPECT_EQ(zevCore_Negate_V32s_V32s(nullptr, nullptr, 0), zevStatusOk);
    EXPECT_EQ(zevCore_MultiplyAdd_V64fS64fIV64f_IV64f(nullptr, nullptr, nullptr, 0), zevStatusOk); // not even the multiplier is read
    EXPECT_EQ(untouched[0], 0xDEADBEEF);

    // Reductions need a valid result pointer even at length 0, since they store the empty sum,
    // +0.0, over these presets.
    zev32f sum32 = -1.0f;
    zev64f sum64 = -1.0;
    EXPECT_EQ(zevCore_DotProduct_V32fV32f_S32f(nullptr, nullptr, &sum32, 0), zevStatusOk);
    EXPECT_EQ(std::bit_cast<uint32_t>(sum32), 0u);
    EXPECT_EQ(zevCore_SumSquares_V64f_S64f(nullptr, &sum64, 0), zevStatusOk);
    EXPECT_EQ(std::bit_cast<uint64_t>(sum64), 0u);
}

TEST_F(CoreReference, InPlaceGivesTheElementwiseResult)
{
    std::vector<zev32f> x = randomValues<zev32f>(count, 9);
    const std::vector<zev32f> original = x;
    // The output is also the first input; the untouched copy serves as second operand and as the
    // source for the reference.
    zevCore_Add_V32fV32f_V32f(x.data(), original.data(), x.data(), count);
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_TRUE(sameValue(x[i], expected<zev32f>(Operation::Add, original[i], original[i]))) << i;

    std::vector<zev16s> v = randomValues<zev16s>(count, 10);
    const std::vector<zev16s> before = v;
    zevCore_Negate_V16s_V16s(v.data(), v.data(), count);
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(v[i], zev16s(-(int)before[i])) << i;

    // The multiplier is read before z[0] changes: every element uses the old z[0].
    std::vector<zev64f> z = {2.0, 3.0, 4.0}, factors = {1.0, 10.0, 100.0};
    zevCore_MultiplyAdd_V64fS64fIV64f_IV64f(factors.data(), &z[0], z.data(), 3);
    // 1 * 2 + 2 = 4, 10 * 2 + 3 = 23 and 100 * 2 + 4 = 204. Rereading the multiplier after the
    // first store would use 4 and give 43 as the second element.
    EXPECT_EQ(z, (std::vector<zev64f>{4.0, 23.0, 204.0}));
}

} // namespace
