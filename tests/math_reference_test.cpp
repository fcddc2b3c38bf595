// SPDX-License-Identifier: BSD-3-Clause
// The reference implementations of exp, log, sin and tan on the values whose results are known
// bit for bit, special values included.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <iterator>
#include <vector>

#include "library/implementations.h"
#include "tests/support/math_inputs.h"
#include "tests/support/math_models.h"

namespace {

using MathFunction = zevStatus(const zev64f*, zev64f*, zevSize);

// Inputs and outputs are kept as bit patterns because comparing doubles would hide what is tested
// here: -0.0 == 0.0 holds although the bits differ, and a NaN is unequal even to itself.
struct Known {
    MathFunction* function;
    const char* name;
    uint64_t input;
    uint64_t output;
};

// All ones is itself a NaN pattern, so no finite or infinite result can be mistaken for it. Rows
// that want one particular NaN, such as 0x7FF8000000000000 for exp, give that pattern instead and
// are compared bit for bit.
constexpr uint64_t NaN = ~uint64_t(0); // in the output column: any NaN will do
constexpr uint64_t plusInfinity = 0x7FF0000000000000, minusInfinity = 0xFFF0000000000000;

// Used for expected and actual values alike, so that a failure shows the exact pattern and not a
// rounded decimal.
uint64_t bits(double value) { return std::bit_cast<uint64_t>(value); }

namespace p = zevra::portable;

// Inputs stand as hexadecimal where one unit in the last place matters: exp of 0x40862E42FEFA39EF
// is still finite, while the next double, ending in F0, gives infinity. The NaN rows differ by
// function. Exp returns its NaNs unchanged; log keeps the payload of a positive NaN but turns one
// with the sign bit set into 0xFFF8000000000000, the same result as for negative numbers; sin and
// tan may return any NaN.
const Known knownValues[] = {
    {p::zevMath_Exp_V64f_V64f, "exp", bits(0.0), 0x3FF0000000000000},
    {p::zevMath_Exp_V64f_V64f, "exp", bits(-0.0), 0x3FF0000000000000},
    {p::zevMath_Exp_V64f_V64f, "exp", bits(1.0), 0x4005BF0A8B14576A},
    {p::zevMath_Exp_V64f_V64f, "exp", 0x3FCC076C88738ED0, 0x3FF3EAB59B40ECAE},
    {p::zevMath_Exp_V64f_V64f, "exp", bits(709.5), 0x7FE81E9B4B52D0C9},
    {p::zevMath_Exp_V64f_V64f, "exp", 0x40862E42FEFA39EF, 0x7FEFFFFFFFFFFF2A}, // the overflow threshold itself
    {p::zevMath_Exp_V64f_V64f, "exp", 0x40862E42FEFA39F0, plusInfinity},
    {p::zevMath_Exp_V64f_V64f, "exp", bits(1.0e10), plusInfinity},
    {p::zevMath_Exp_V64f_V64f, "exp", plusInfinity, plusInfinity},
    {p::zevMath_Exp_V64f_V64f, "exp", bits(-708.4), 0x000FF15B469EDF89},
    {p::zevMath_Exp_V64f_V64f, "exp", bits(-745.0), 0x0000000000000001},
    {p::zevMath_Exp_V64f_V64f, "exp", 0xC0874910D52D3051, 0x0000000000000001}, // the underflow threshold
    {p::zevMath_Exp_V64f_V64f, "exp", 0xC0874910D52D3052, 0},
    {p::zevMath_Exp_V64f_V64f, "exp", bits(-1.0e10), 0},
    {p::zevMath_Exp_V64f_V64f, "exp", minusInfinity, 0},
    {p::zevMath_Exp_V64f_V64f, "exp", 0x7FF8000000000000, 0x7FF8000000000000},
    {p::zevMath_Exp_V64f_V64f, "exp", 0xFFF8000000000000, 0xFFF8000000000000},
    {p::zevMath_Exp_V64f_V64f, "exp", 0x7FF0000000000001, 0x7FF0000000000001}, // signalling, unchanged

    {p::zevMath_Log_V64f_V64f, "log", bits(1.0), 0},
    {p::zevMath_Log_V64f_V64f, "log", bits(2.0), 0x3FE62E42FEFA39EF},
    {p::zevMath_Log_V64f_V64f, "log", bits(0.5), 0xBFE62E42FEFA39EF},
    {p::zevMath_Log_V64f_V64f, "log", bits(10.0), 0x40026BB1BBB55516},
    {p::zevMath_Log_V64f_V64f, "log", 0x3FF6A09E667F3BCD, 0x3FD62E42FEFA39F0},
    {p::zevMath_Log_V64f_V64f, "log", 0x4026A09E667F3BCD, 0x4003687A9F1AF2B2}, // mantissa exactly sqrt(2)
    {p::zevMath_Log_V64f_V64f, "log", 0x3FF46C91019CDFBE, 0x3FCF3F876520FAD0},
    {p::zevMath_Log_V64f_V64f, "log", 0x7FEFFFFFFFFFFFFF, 0x40862E42FEFA39EF},
    {p::zevMath_Log_V64f_V64f, "log", 0x0010000000000000, 0xC086232BDD7ABCD2},
    {p::zevMath_Log_V64f_V64f, "log", 0x000FFFFFFFFFFFFF, 0xC086232BDD7ABCD2},
    {p::zevMath_Log_V64f_V64f, "log", 0x0008000000000000, 0xC08628B76E3A7B61},
    {p::zevMath_Log_V64f_V64f, "log", 0x0000000000000001, 0xC0874385446D71C3},
    {p::zevMath_Log_V64f_V64f, "log", bits(0.0), minusInfinity},
    {p::zevMath_Log_V64f_V64f, "log", bits(-0.0), 0xFFF8000000000000},
    {p::zevMath_Log_V64f_V64f, "log", bits(-1.0), 0xFFF8000000000000},
    {p::zevMath_Log_V64f_V64f, "log", minusInfinity, 0xFFF8000000000000},
    {p::zevMath_Log_V64f_V64f, "log", plusInfinity, plusInfinity},
    {p::zevMath_Log_V64f_V64f, "log", 0x7FF8000000000000, 0x7FF8000000000000},
    {p::zevMath_Log_V64f_V64f, "log", 0x7FF0000000000001, 0x7FF0000000000001},
    {p::zevMath_Log_V64f_V64f, "log", 0xFFF8000000000001, 0xFFF8000000000000},

    {p::zevMath_Sin_V64f_V64f, "sin", bits(0.0), 0},
    {p::zevMath_Sin_V64f_V64f, "sin", bits(-0.0), 0}, // the compensated addition turns -0 into +0
    {p::zevMath_Sin_V64f_V64f, "sin", bits(1.0), 0x3FEAED548F090CEE},
    {p::zevMath_Sin_V64f_V64f, "sin", bits(2.3), 0x3FE7DCD12D582F24},
    // At and above 524288.61698514968, the exact reduction of large arguments (math/large_reduction.cpp).
    {p::zevMath_Sin_V64f_V64f, "sin", 0x412000013BE57A3F, 0x3FE6A09E6678C09F}, // the double below it: three parts
    {p::zevMath_Sin_V64f_V64f, "sin", 0x412000013BE57A40, 0x3FE6A09E668410EF},
    {p::zevMath_Sin_V64f_V64f, "sin", bits(1.0e22), 0xBFEB453AB76BF397},
    {p::zevMath_Sin_V64f_V64f, "sin", bits(1.0e300), 0xBFEA2C16B010E385},
    {p::zevMath_Sin_V64f_V64f, "sin", bits(-1.0e300), 0x3FEA2C16B010E385},
    {p::zevMath_Sin_V64f_V64f, "sin", 0x7FEFFFFFFFFFFFFF, 0x3F7452FC98B34E96},
    // 6381956970095103 * 2^798, of all doubles the nearest to a multiple of pi/2 (2^-60.9 away).
    {p::zevMath_Sin_V64f_V64f, "sin", 0x7516AC5B262CA1FF, 0xBC314AE72E6BA22F},
    {p::zevMath_Sin_V64f_V64f, "sin", plusInfinity, NaN},
    {p::zevMath_Sin_V64f_V64f, "sin", minusInfinity, NaN},
    {p::zevMath_Sin_V64f_V64f, "sin", 0x7FF8000000000000, NaN},

    {p::zevMath_Tan_V64f_V64f, "tan", bits(0.0), 0},
    {p::zevMath_Tan_V64f_V64f, "tan", bits(-0.0), 0},
    {p::zevMath_Tan_V64f_V64f, "tan", bits(1.0), 0x3FF8EB245CBEE3A5},
    {p::zevMath_Tan_V64f_V64f, "tan", bits(1.5), 0x402C33ED50B88778},
    {p::zevMath_Tan_V64f_V64f, "tan", bits(0.1), 0x3FB9AF8877430B80},
    {p::zevMath_Tan_V64f_V64f, "tan", bits(1.5707963267948966), 0x434D02967C31CDB5},
    {p::zevMath_Tan_V64f_V64f, "tan", bits(-1.5707963267948966), 0xC34D02967C31CDB5},
    {p::zevMath_Tan_V64f_V64f, "tan", bits(0.7853981633974483), 0x3FEFFFFFFFFFFFFF},
    {p::zevMath_Tan_V64f_V64f, "tan", plusInfinity, NaN},
    {p::zevMath_Tan_V64f_V64f, "tan", minusInfinity, NaN},
    {p::zevMath_Tan_V64f_V64f, "tan", 0x7FF8000000000000, NaN},
    {p::zevMath_Tan_V64f_V64f, "tan", bits(1.0e22), 0xBFFA0F79C1B6B257},
    {p::zevMath_Tan_V64f_V64f, "tan", bits(1.0e300), 0x3FF6BE411F37AC76},
    {p::zevMath_Tan_V64f_V64f, "tan", 0x7FEFFFFFFFFFFFFF, 0xBF74530CFE729483},
    {p::zevMath_Tan_V64f_V64f, "tan", 0x7516AC5B262CA1FF, 0x3C314AE72E6BA22F},
};

// Calls each function on an array of one element, so a row depends on no neighbour.
TEST(MathReference, KnownValues)
{
    for (const Known& known : knownValues) {
        const double input = std::bit_cast<double>(known.input);
        // No row expects 12345.0, so a function that reports success without writing its output
        // fails the comparison.
        double output = 12345.0;
        // The assertion ends the whole test at the first bad status, since the output would then
        // mean nothing. The value checks below only record a failure and go on to the next row.
        ASSERT_EQ(known.function(&input, &output, 1), zevStatusOk);
        // The comparison is between integers, so the marker does equal itself here, which a NaN
        // held as a double would not.
        if (known.output == NaN)
            EXPECT_TRUE(std::isnan(output)) << known.name << std::hex << "(0x" << known.input << ")";
        else
            EXPECT_EQ(bits(output), known.output) << known.name << std::hex << "(0x" << known.input << ") = 0x" << bits(output);
    }
}

// The one-element call is the yardstick: an element's result must not depend on its position, on
// the length of the array or on whether source and destination are the same memory.
TEST(MathReference, ArraysGiveTheElementResultsInPlaceOrNot)
{
    // The 601 values run from -723.69 to 723.69 in steps of 2.4123, which takes exp past both ends
    // of its normal range: from i = 295 (711.6) it overflows to infinity, and from i = -294
    // (-709.2) down its results are subnormal. Log meets negative numbers, zero and positive
    // numbers. As 601 is odd, blocks of two, four or eight leave one element over.
    std::vector<double> x;
    for (int i = -300; i <= 300; ++i)
        x.push_back(i * 2.4123);
    for (MathFunction* function : {p::zevMath_Exp_V64f_V64f, p::zevMath_Log_V64f_V64f, p::zevMath_Sin_V64f_V64f, p::zevMath_Tan_V64f_V64f}) {
        // The separate result array keeps x unchanged, because the one-element calls below read it
        // again.
        std::vector<double> result(x.size()), inPlace = x;
        ASSERT_EQ(function(x.data(), result.data(), x.size()), zevStatusOk);
        // With the same pointer for both arguments, an implementation that stored a result before
        // it had loaded every input of that block would spoil its own input.
        ASSERT_EQ(function(inPlace.data(), inPlace.data(), inPlace.size()), zevStatusOk);
        for (std::size_t i = 0; i < x.size(); ++i) {
            double one;
            function(&x[i], &one, 1);
            // Compared as bits because log gives a NaN for the negative half of x, and two equal
            // NaNs would fail a comparison of doubles.
            ASSERT_EQ(bits(result[i]), bits(one)) << i;
            ASSERT_EQ(bits(inPlace[i]), bits(one)) << i;
        }
        // A length of zero must succeed before either pointer is looked at or rejected, so null is
        // accepted here.
        EXPECT_EQ(function(nullptr, nullptr, 0), zevStatusOk);
    }
}

// The constants and coefficients of math/, which the models of tests/support/math_models.h read
// from there, against their values written here as the shortest decimals that read back to them:
// a second statement of each value, independent of the bit pattern that the library's tables give,
// so that a digit wrong in either shows. (A test that read them from the tables could not see it;
// the models check what the arithmetic does with them.)
TEST(MathConstants, AreTheirDecimalValues)
{
    namespace exp = zevra::math::exp;
    namespace log = zevra::math::log;
    namespace trig = zevra::math::trigonometric;
    // Each row pairs the constant that the library uses with its decimal. The coefficient rows
    // follow the order of the arrays, highest name first: exp::coefficients[0] is E11 and [9] is
    // E2, log::coefficients[0] is Q20 and [18] is Q2. Reordering an array therefore breaks its
    // rows even if the set of values stays the same.
    const struct {
        const char* name;
        double value;
        double decimal;
    } cases[] = {
        {"SHIFT", zevra::math::SHIFT, 6755399441055744.0},
        {"LN2_HI", zevra::math::LN2_HI, 0.6931471805598903},
        {"LN2_LO", zevra::math::LN2_LO, 5.497923018708371e-14},
        {"LN2", zevra::math::LN2, 0.6931471805599453},
        {"LN2_TAIL", zevra::math::LN2_TAIL, 2.3190468138462996e-17},

        {"LOG2E", exp::LOG2E, 1.4426950408889634},
        {"EXP_MAX", exp::EXP_MAX, 709.782712893384},
        {"EXP_MIN", exp::EXP_MIN, -745.1332191019411},
        {"E11", exp::coefficients[0], 2.5062096212675488e-08},
        {"E10", exp::coefficients[1], 2.762627110160372e-07},
        {"E9", exp::coefficients[2], 2.755738182142102e-06},
        {"E8", exp::coefficients[3], 2.4801504579877947e-05},
        {"E7", exp::coefficients[4], 0.0001984126974695729},
        {"E6", exp::coefficients[5], 0.0013888888932278352},
        {"E5", exp::coefficients[6], 0.008333333333377175},
        {"E4", exp::coefficients[7], 0.04166666666657385},
        {"E3", exp::coefficients[8], 0.16666666666666607},
        {"E2", exp::coefficients[9], 0.5000000000000006},

        {"SQRT2", log::SQRT2, 1.4142135623730951},
        {"Q20", log::coefficients[0], -0.028094947774939604},
        {"Q19", log::coefficients[1], 0.06308631984365912},
        {"Q18", log::coefficients[2], -0.06795164313050223},
        {"Q17", log::coefficients[3], 0.059825839994664794},
        {"Q16", log::coefficients[4], -0.060403292499492486},
        {"Q15", log::coefficients[5], 0.06619602968955392},
        {"Q14", log::coefficients[6], -0.0716019068260738},
        {"Q13", log::coefficients[7], 0.07697947162641415},
        {"Q12", log::coefficients[8], -0.08332572431118972},
        {"Q11", log::coefficients[9], 0.09090566990173178},
        {"Q10", log::coefficients[10], -0.10000016444912023},
        {"Q9", log::coefficients[11], 0.11111122688488095},
        {"Q8", log::coefficients[12], -0.12499999903264021},
        {"Q7", log::coefficients[13], 0.14285714071282857},
        {"Q6", log::coefficients[14], -0.16666666664680582},
        {"Q5", log::coefficients[15], 0.20000000001936022},
        {"Q4", log::coefficients[16], -0.25000000000028105},
        {"Q3", log::coefficients[17], 0.3333333333332719},
        {"Q2", log::coefficients[18], -0.4999999999999992},

        {"2/pi", trig::TWO_OVER_PI, 0.6366197723675814},
        {"P1", trig::P1, 1.5707963267923333},
        {"P2", trig::P2, -2.5633441515971907e-12},
        {"P3", trig::P3, 2.6718907338610155e-24},
        {"S1", trig::S1, 0.16666666666666624},
        {"S2", trig::S2, 0.008333333333320921},
        {"S3", trig::S3, 0.0001984126982882608},
        {"S4", trig::S4, 2.755731339913502e-06},
        {"S5", trig::S5, 2.505071756776031e-08},
        {"S6", trig::S6, 1.58946757299646e-10},
        {"C1", trig::C1, 0.041666666666666595},
        {"C2", trig::C2, 0.0013888888888873418},
        {"C3", trig::C3, 2.480158728907678e-05},
        {"C4", trig::C4, 2.755731424340092e-07},
        {"C5", trig::C5, 2.0875709384133097e-09},
        {"C6", trig::C6, 1.135896887279365e-11},
    };
    // Equality is of bits, so a difference in the last place counts. Seventeen significant digits
    // are enough to tell any two doubles apart in the message.
    for (const auto& c : cases)
        EXPECT_EQ(bits(c.value), bits(c.decimal)) << c.name << " is " << std::setprecision(17) << c.value;
    // The rows above reach only the indexes they name. These sizes make a coefficient added at the
    // end of an array fail here until it has a row of its own.
    EXPECT_EQ(std::size(exp::coefficients), 10u);
    EXPECT_EQ(std::size(log::coefficients), 19u);
}

// The function works on arrays and the model on one double, so the test makes one array call and
// then calls the model for each element.
struct Modelled {
    MathFunction* function;
    double (*model)(double);
    const char* name;
};

// The reference implementations were once written element by element with branches; the models
// are that code. The lane arithmetic must give the same bits for every input, NaNs included, in
// its blocks and one element at a time (from an array whose address is not a multiple of 8).
TEST(MathReference, GivesTheBitsOfTheElementByElementModels)
{
    namespace m = zevra::test::models;
    const Modelled functions[] = {{p::zevMath_Exp_V64f_V64f, m::exponential, "exp"},
                                  {p::zevMath_Log_V64f_V64f, m::logarithm, "log"},
                                  {p::zevMath_Sin_V64f_V64f, m::sine, "sin"},
                                  {p::zevMath_Tan_V64f_V64f, m::tangent, "tan"}};
    // That is 1,048,576 inputs for each function.
    constexpr std::size_t count = 1 << 20;
    for (const Modelled& f : functions) {
        const std::vector<double> x = zevra::test::mathInputs(count, 1234);
        // The results go to a separate array because x is needed twice more: to fill the shifted
        // copy and as the input of the model.
        std::vector<double> result(count);
        ASSERT_EQ(f.function(x.data(), result.data(), count), zevStatusOk);
        // The last few thousand once more from an address that is not a multiple of 8.
        constexpr std::size_t shifted = 4099;
        // One double more than needed leaves room for the offset: 4100 * 8 = 32800 bytes are
        // allocated and the data takes bytes 3 to 32794. The length 4099 is 4096 + 3, so blocks of
        // two, four or eight cannot cover it exactly and some elements are left for the end.
        std::vector<unsigned char> bytes((shifted + 1) * sizeof(double));
        // The copy is made byte by byte, as a plain assignment of doubles needs an aligned
        // destination.
        std::memcpy(bytes.data() + 3, x.data() + count - shifted, shifted * sizeof(double));
        // This run is in place as well, so source and destination have the same odd address and
        // the inputs in the buffer are overwritten.
        ASSERT_EQ(f.function(reinterpret_cast<const double*>(bytes.data() + 3), reinterpret_cast<double*>(bytes.data() + 3), shifted), zevStatusOk);
        // The count starts again for each function, so one that is wrong everywhere cannot flood
        // the output or keep the others from being tested. An element can fail both checks below,
        // so up to eleven messages are possible.
        int failures = 0;
        for (std::size_t i = 0; i < count && failures < 10; ++i) {
            const uint64_t wanted = bits(f.model(x[i]));
            // A NaN must agree in sign and payload too, which is stricter than the NaN rows of sin
            // and tan in the known values.
            if (bits(result[i]) != wanted) {
                ADD_FAILURE() << f.name << std::hex << "(0x" << bits(x[i]) << ") = 0x" << bits(result[i]) << ", the model gives 0x" << wanted;
                ++failures;
            }
            // Only the last 4099 elements have a shifted twin. Element i lies at index i - (count
            // - shifted) there, so 1044477 maps to 0 and the final element, 1048575, to 4098.
            if (i >= count - shifted) {
                uint64_t misaligned;
                // Copied out because the address is not aligned for a load of a uint64_t.
                std::memcpy(&misaligned, bytes.data() + 3 + (i - (count - shifted)) * sizeof(double), sizeof misaligned);
                if (misaligned != wanted) {
                    ADD_FAILURE() << f.name << " from a misaligned array" << std::hex << "(0x" << bits(x[i]) << ") = 0x" << misaligned << ", the model gives 0x" << wanted;
                    ++failures;
                }
            }
        }
    }
}

} // namespace
