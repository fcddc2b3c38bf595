// The reference implementations of exp, log, sin and tan on the values whose results are known
// bit for bit, special values included.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "library/implementations.h"
#include "tests/support/math_inputs.h"
#include "tests/support/math_models.h"

namespace {

using MathFunction = zevStatus(const zev64f*, zev64f*, zevSize);

// One row of the table: the bit pattern fed to the function and the one it must give back. Both
// are held as integers because a double comparison would take -0 for +0 and would fail on every
// NaN. Rows that pin the sign or payload of a NaN, or the sign of a zero, depend on this.
struct Known {
    MathFunction* function;
    const char* name;
    uint64_t input;
    uint64_t output;
};

// This marker is compared as an integer, before the result is looked at, so a row cannot demand
// exactly this pattern as its output. Rows that want one particular NaN spell it out instead, such
// as 0xFFF8000000000000 for the log of -1.
constexpr uint64_t NaN = ~uint64_t(0); // in the output column: any NaN will do
// Exponent bits all ones and fraction zero. One more in the last place is already a NaN:
// 0x7FF0000000000001 serves as the signalling input in the rows for exp and log.
constexpr uint64_t plusInfinity = 0x7FF0000000000000, minusInfinity = 0xFFF0000000000000;

// Moves a double into the integer form that the tables and comparisons use, without changing a
// bit: 1.0 becomes 0x3FF0000000000000, and -0.0 becomes 0x8000000000000000 where 0.0 becomes 0.
uint64_t bits(double value) { return std::bit_cast<uint64_t>(value); }

namespace p = zevra::portable;

// Inputs are written in hex where the neighbouring double matters. For exp, 0x40862E42FEFA39EF
// still gives a finite result and the next pattern, ending in F0, gives infinity; at the lower end
// 0xC0874910D52D3051 gives the smallest subnormal and the pattern after it gives 0. Changing a
// last digit therefore moves a row to the other side of a threshold.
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

TEST(MathReference, KnownValues)
{
    // Each row is a separate call of length 1, so these values are checked one element at a time;
    // the tests below tie longer arrays to the same results.
    for (const Known& known : knownValues) {
        const double input = std::bit_cast<double>(known.input);
        // A value that no row expects, so a function that returns zevStatusOk without writing its
        // result fails the comparison.
        double output = 12345.0;
        ASSERT_EQ(known.function(&input, &output, 1), zevStatusOk);
        // Compares the integer patterns, since a NaN held as a double would never equal itself.
        if (known.output == NaN)
            EXPECT_TRUE(std::isnan(output)) << known.name << std::hex << "(0x" << known.input << ")";
        else
            EXPECT_EQ(bits(output), known.output) << known.name << std::hex << "(0x" << known.input << ") = 0x" << bits(output);
    }
}

// Takes the one-element call as the standard and requires the same bits from the whole array,
// written both to a second array and over its own input.
TEST(MathReference, ArraysGiveTheElementResultsInPlaceOrNot)
{
    // The 601 values run from -723.69 to 723.69 and include 0. For exp they reach subnormal
    // results (i = -294 gives about -709.2) and overflow (i = 295 gives about 711.6); for log the
    // negative half gives NaNs.
    std::vector<double> x;
    for (int i = -300; i <= 300; ++i)
        x.push_back(i * 2.4123);
    for (MathFunction* function : {p::zevMath_Exp_V64f_V64f, p::zevMath_Log_V64f_V64f, p::zevMath_Sin_V64f_V64f, p::zevMath_Tan_V64f_V64f}) {
        // The in-place call overwrites its input, so it works on a copy; x must stay intact for
        // the one-element calls below.
        std::vector<double> result(x.size()), inPlace = x;
        ASSERT_EQ(function(x.data(), result.data(), x.size()), zevStatusOk);
        ASSERT_EQ(function(inPlace.data(), inPlace.data(), inPlace.size()), zevStatusOk);
        for (std::size_t i = 0; i < x.size(); ++i) {
            double one;
            function(&x[i], &one, 1);
            // Compared as bits because log gives NaN for the negative inputs, and NaNs would fail
            // a comparison of doubles.
            ASSERT_EQ(bits(result[i]), bits(one)) << i;
            ASSERT_EQ(bits(inPlace[i]), bits(one)) << i;
        }
        // An empty array is valid even with null pointers: the function must report success.
        EXPECT_EQ(function(nullptr, nullptr, 0), zevStatusOk);
    }
}

// Pairs an array function with the scalar code that must give the same bits for each element.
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
    constexpr std::size_t count = 1 << 20;
    for (const Modelled& f : functions) {
        const std::vector<double> x = zevra::test::mathInputs(count, 1234);
        std::vector<double> result(count);
        ASSERT_EQ(f.function(x.data(), result.data(), count), zevStatusOk);
        // The last few thousand once more from an address that is not a multiple of 8.
        constexpr std::size_t shifted = 4099;
        // One spare element leaves room for the shift: the data fills bytes 3 to 32794 of 32800.
        std::vector<unsigned char> bytes((shifted + 1) * sizeof(double));
        // Copied as bytes, because the destination is not aligned for a double. The source is the
        // tail of x, from element 1044477 on.
        std::memcpy(bytes.data() + 3, x.data() + count - shifted, shifted * sizeof(double));
        // Input and output are the same address, so this call covers working in place as well as
        // misalignment. The original inputs survive in x, from which the model is computed.
        ASSERT_EQ(f.function(reinterpret_cast<const double*>(bytes.data() + 3), reinterpret_cast<double*>(bytes.data() + 3), shifted), zevStatusOk);
        // Limits the output for each function. The limit is tested once per element and an element
        // can fail twice, so up to 11 failures may be reported.
        int failures = 0;
        for (std::size_t i = 0; i < count && failures < 10; ++i) {
            const uint64_t wanted = bits(f.model(x[i]));
            if (bits(result[i]) != wanted) {
                ADD_FAILURE() << f.name << std::hex << "(0x" << bits(x[i]) << ") = 0x" << bits(result[i]) << ", the model gives 0x" << wanted;
                ++failures;
            }
            // Element i of x lies at position i - (count - shifted) of the shifted copy: 1044477
            // maps to byte 3, and the last element to byte 32787.
            if (i >= count - shifted) {
                uint64_t misaligned;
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
