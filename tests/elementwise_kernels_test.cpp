// SPDX-License-Identifier: BSD-3-Clause
// Every tuned row of the 46 element-wise tables against the generic row of its table, bit for bit:
// every length up to past three blocks and a peel, every alignment offset of each array (within
// 16 bytes for kernels of 16-byte vectors, within 32 for those of 32-byte vectors, within 64 for
// those of 64-byte vectors; offsets that are not a multiple of the element size too), random
// data salted with the edge values, arrays against guard pages, in place wherever the types
// allow, and the multiplier of the scalar MultiplyAdd inside the array it updates. The rows come from the dispatch tables, so a new
// kernel is tested as soon as it has its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/streaming.h"
#include "core/element_ops.h"
#include "library/dispatch.h"
#include "library/dispatch_tables.h"
#include "tests/support/elementwise_calls.h"
#include "tests/support/guarded_memory.h"
#include "tests/support/lacking.h"
#include "measure/this_machine.h"
#include "tests/support/values.h"

namespace {
using namespace zevra::test;
using zevra::measure::runsOnThisMachine;
using zevra::DispatchTable;

// Three blocks of the largest element-wise block (64 elements), the longest peel (31 single
// bytes before a 32-byte boundary) and one more element.
constexpr std::size_t longestLength = 3 * 64 + 31 + 1;

// The same for a kernel of vectors of `span` bytes, at least the above: the compiler's loops do
// two vectors of bytes per round (128 elements in 64-byte vectors), and peel up to span - 1 of them.
constexpr std::size_t longestLengthFor(std::size_t span)
{
    return std::max(longestLength, 3 * 2 * span + span);
}

template <class T>
std::string show(T value)
{
    char bits[24];
    std::snprintf(bits, sizeof bits, "%llx", static_cast<unsigned long long>(bitsOf(value)));
    return std::to_string(+value) + " (bits 0x" + bits + ")";
}

// Where the multiplier of the scalar MultiplyAdd lies: a value of its own, or an element of z,
// which the call updates.
enum class Multiplier { own, firstOfZ, lastOfZ };

// The arrays of one call: where each lies and which are the same array, for the call and for the
// failure message. Arrays are numbered as the inputs, then the result.
template <std::size_t Arrays>
struct Placement {
    std::size_t length;
    std::array<std::size_t, Arrays> offsets;
    std::array<std::size_t, Arrays> sameAs; // the array that each one is (itself if separate)
    Side side;
    Multiplier multiplier;
    std::string aliasing;
};

template <std::size_t Arrays>
std::ostream& operator<<(std::ostream& out, const Placement<Arrays>& p)
{
    out << "length " << p.length << ", offsets";
    for (std::size_t offset : p.offsets)
        out << " " << offset;
    return out << ", against the " << (p.side == Side::start ? "start" : "end") << " guard, " << p.aliasing;
}

// The streaming threshold that no call reaches, which the library has until zevLibrary_Init.
constexpr zevSize noStreaming = ~zevSize(0);

template <class Call>
class Comparison {
    using In = typename Call::Input;
    using Out = typename Call::Output;
    using Function = typename Call::Function;
    static constexpr std::size_t inputs = Call::inputs.size();
    static constexpr std::size_t resultIndex = Call::ownResult ? inputs : 1;
    static constexpr std::size_t arrays = inputs + 1;
    using Where = Placement<arrays>;

public:
    // span: the bytes of the kernel's vectors, over which the offsets of its arrays are swept.
    // kernelThreshold: the streaming threshold in force for the kernel's calls; the portable
    // code's run with none, so that a fault of the streamed stores cannot hide in both.
    Comparison(const std::string& name, Function* kernel, Function* portable, std::size_t span,
               zevSize kernelThreshold = noStreaming)
        : name_(name), kernel_(kernel), portable_(portable), span_(span), kernelThreshold_(kernelThreshold)
    {
        for (std::size_t k = 0; k < inputs; ++k)
            pools_[k] = randomValues<In>(pool_, 101 * (k + 1));
    }

    void run()
    {
        // Every pair of offsets (a, b) meets every length where the vectors are 16 bytes; where
        // they are 32, a quarter of the pairs meets each length, each offset of every array among
        // them, and every pair meets one of any four lengths in a row; where they are 64, a
        // sixteenth, and every pair meets one of any sixteen lengths in a row.
        const std::size_t share = (span_ / 16) * (span_ / 16);
        for (std::size_t length = 0; length <= longest_; ++length) {
            // A different stretch of the values for every length, so that the edge values fall
            // into the peel, every lane of the vector loop and the tail.
            const std::size_t from = (length * 53) % (pool_ - length);
            for (std::size_t k = 0; k < inputs; ++k)
                values_[k].assign(pools_[k].begin() + from, pools_[k].begin() + from + length);
            multiplier_ = pools_[0][(length * 31) % pool_];

            touchedEnd_.fill(false);
            for (const Side side : {Side::start, Side::end})
                for (std::size_t a = 0; a < span_; ++a)
                    for (std::size_t b = 0; b < span_; ++b)
                        if ((a + 3 * b + length) % share == 0 && !placements(length, a, b, side))
                            return;
            // The sweep must have met each array's last element against the trailing guard.
            if (length != 0) {
                for (std::size_t j = 0; j < arrays; ++j)
                    ASSERT_TRUE(touchedEnd_[j] || (!Call::ownResult && j == inputs)) << "length " << length << ", array " << j;
            }
        }
    }

private:
    static std::array<std::size_t, arrays> separateArrays()
    {
        std::array<std::size_t, arrays> same{};
        for (std::size_t j = 0; j < arrays; ++j)
            same[j] = j;
        if constexpr (!Call::ownResult)
            same[inputs] = resultIndex;
        return same;
    }

    // The calls made for one pair of offsets: the arrays apart, then every way the result may be
    // an input array itself; for the scalar MultiplyAdd, its multiplier inside z as well.
    bool placements(std::size_t length, std::size_t a, std::size_t b, Side side)
    {
        // b for the array that holds the result, a for the one beside it (y, or x if alone),
        // and the others following from both.
        const std::size_t derived[] = {(5 * a + 2 * b + 7) % span_, (3 * a + 2 * b + 11) % span_};
        const auto offsetsAround = [&](std::size_t resultArray) {
            std::array<std::size_t, arrays> offsets{};
            offsets[resultArray] = b;
            offsets[inputs] = b;
            const std::size_t beside = resultArray == 1 || inputs == 1 ? 0 : 1;
            std::size_t next = 0;
            for (std::size_t k = 0; k < inputs; ++k)
                if (k != resultArray)
                    offsets[k] = k == beside ? a : derived[next++];
            return offsets;
        };

        const std::array<std::size_t, arrays> apart = separateArrays();
        if (!call({length, offsetsAround(resultIndex), apart, side, Multiplier::own, "separate arrays"}))
            return false;
        if constexpr (std::is_same_v<In, Out>) {
            for (std::size_t k = 0; k < inputs; ++k) {
                if (k == resultIndex)
                    continue;
                // The result lies in input k's array: for the scalar MultiplyAdd, z is that array.
                std::array<std::size_t, arrays> same = apart;
                same[inputs] = k;
                if constexpr (!Call::ownResult)
                    same[resultIndex] = k;
                const std::string aliasing = Call::ownResult ? std::string("result = ") + Call::inputs[k]
                                                             : std::string(Call::inputs[k]) + " = z";
                if (!call({length, offsetsAround(k), same, side, Multiplier::own, aliasing}))
                    return false;
            }
        }
        if constexpr (hasMultiplier<Call>) {
            if (length != 0 && (!call({length, offsetsAround(resultIndex), apart, side, Multiplier::firstOfZ, "y = &z[0]"}) ||
                                !call({length, offsetsAround(resultIndex), apart, side, Multiplier::lastOfZ,
                                       "y = &z[length - 1]"})))
                return false;
        }
        return true;
    }

    // The value element i of input k holds before the call.
    In before(const Where& where, std::size_t k, std::size_t i) const { return values_[where.sameAs[k]][i]; }

    bool call(const Where& where)
    {
        // The kernel's arrays, in guarded buffers; the same arrays as plain copies for the portable
        // code, in vectors kept from call to call (a sanitized build would otherwise quarantine
        // every freed copy of the hundreds of thousands of calls).
        std::array<In*, inputs> in{}, copies{};
        std::array<std::vector<In>, inputs>& copied = copied_;
        Out* result = nullptr;
        std::vector<Out>& expected = expected_;
        for (std::size_t k = 0; k < inputs; ++k)
            if (where.sameAs[k] == k) {
                const std::span<In> array = buffers_[k].template place<In>(where.length, where.offsets[k], where.side, span_);
                if (where.length != 0) // an empty vector's data() is null, which memcpy must not get
                    std::memcpy(array.data(), values_[k].data(), array.size_bytes());
                in[k] = array.data();
                copied[k] = values_[k];
                if (where.side == Side::end)
                    touchedEnd_[k] = touchedEnd_[k] || buffers_[k].touchesGuard(Side::end);
            }
        for (std::size_t k = 0; k < inputs; ++k) {
            in[k] = in[where.sameAs[k]];
            copies[k] = copied[where.sameAs[k]].data();
        }
        Out* expectedResult = nullptr;
        if (where.sameAs[inputs] == inputs) {
            const std::span<Out> array = resultBuffer_.place<Out>(where.length, where.offsets[inputs], where.side, span_);
            result = array.data();
            if (where.side == Side::end)
                touchedEnd_[inputs] = touchedEnd_[inputs] || resultBuffer_.touchesGuard(Side::end);
            expected.resize(where.length);
            expectedResult = expected.data();
        } else {
            result = reinterpret_cast<Out*>(in[where.sameAs[inputs]]);
            expectedResult = reinterpret_cast<Out*>(copies[where.sameAs[inputs]]);
        }
        const In* multiplier = nullptr;
        const In* copyMultiplier = &multiplier_;
        In multiplierValue = multiplier_;
        if constexpr (hasMultiplier<Call>) {
            const std::size_t z = where.sameAs[resultIndex];
            if (where.multiplier == Multiplier::own) {
                In* own = multiplierBuffer_.place<In>(1, where.offsets[0] % 16, where.side).data();
                std::memcpy(own, &multiplier_, sizeof multiplier_);
                multiplier = own;
            } else {
                const std::size_t at = where.multiplier == Multiplier::firstOfZ ? 0 : where.length - 1;
                multiplier = in[z] + at;
                copyMultiplier = copies[z] + at;
                multiplierValue = values_[z][at];
            }
        }

        zevra::streamingThreshold = noStreaming;
        Call::call(portable_, copies.data(), expectedResult, copyMultiplier, where.length);
        if (where.sameAs[inputs] != inputs)
            expected.assign(expectedResult, expectedResult + where.length);
        describeCrash("%s, length %zu, %s, against the %s guard", name_.c_str(), where.length, where.aliasing.c_str(),
                      where.side == Side::start ? "start" : "end");
        zevra::streamingThreshold = kernelThreshold_;
        EXPECT_EQ(Call::call(kernel_, in.data(), result, multiplier, where.length), zevStatusOk) << where;
        zevra::streamingThreshold = noStreaming;
        return matches(std::span<const Out>(result, where.length), expected, where, multiplierValue) && inputsUnchanged(in, where) &&
               outsideUntouched(where);
    }

    bool matches(std::span<const Out> result, const std::vector<Out>& expected, const Where& where, In multiplier)
    {
        for (std::size_t i = 0; i < result.size(); ++i) {
            // Read as bytes: the result may lie at an address that is not a multiple of its
            // element size, where a typed access is undefined.
            const Out got = zevra::unalignedLoad(result.data() + i);
            if (bitsOf(got) == bitsOf(expected[i]))
                continue;
            std::array<In, inputs> operands;
            for (std::size_t k = 0; k < inputs; ++k)
                operands[k] = before(where, k, i);
            const std::vector<Out> possible = Call::possible(operands.data(), multiplier);
            if (std::any_of(possible.begin(), possible.end(), [&](Out v) { return bitsOf(v) == bitsOf(got); }))
                continue;
            std::string message;
            for (std::size_t k = 0; k < inputs; ++k)
                message += std::string(k ? " and " : "") + Call::inputs[k] + " " + show(operands[k]);
            if constexpr (hasMultiplier<Call>)
                message += ", multiplier " + show(multiplier);
            ADD_FAILURE() << where << ": element " << i << " of " << message << " gave " << show(got)
                          << ", the portable code " << show(expected[i]);
            return false;
        }
        return true;
    }

    // Every input array that is not the result keeps its values.
    bool inputsUnchanged(const std::array<In*, inputs>& in, const Where& where) const
    {
        for (std::size_t k = 0; k < inputs; ++k)
            if (where.length != 0 && where.sameAs[k] == k && where.sameAs[inputs] != k &&
                std::memcmp(in[k], values_[k].data(), where.length * sizeof(In)) != 0) {
                ADD_FAILURE() << where << ": input " << Call::inputs[k] << " was written";
                return false;
            }
        return true;
    }

    bool outsideUntouched(const Where& where)
    {
        bool untouched = true;
        for (std::size_t k = 0; k < inputs; ++k)
            if (where.sameAs[k] == k)
                untouched = untouched && buffers_[k].untouchedOutside();
        if (where.sameAs[inputs] == inputs)
            untouched = untouched && resultBuffer_.untouchedOutside();
        if (hasMultiplier<Call> && where.multiplier == Multiplier::own)
            untouched = untouched && multiplierBuffer_.untouchedOutside();
        if (!untouched)
            ADD_FAILURE() << where << ": memory outside the arrays was written";
        return untouched;
    }

    const std::string name_;
    Function* kernel_;
    Function* portable_;
    const std::size_t span_;
    const std::size_t longest_ = longestLengthFor(span_);
    const std::size_t pool_ = 4 * longest_;
    const zevSize kernelThreshold_;
    std::array<bool, arrays> touchedEnd_ = {};
    std::array<std::vector<In>, inputs> pools_, values_, copied_;
    std::vector<Out> expected_;
    In multiplier_{};
    std::array<GuardedBuffer, inputs> buffers_;
    GuardedBuffer resultBuffer_, multiplierBuffer_;
};

// One tuned row of one table.
struct TunedRow {
    std::string name; // export and row kind
    bool runsHere;
    std::string lacking; // why it does not
    std::function<void()> compare;
};

void PrintTo(const TunedRow& row, std::ostream* out) { *out << row.name; }

template <class Call>
void addTunedRows(std::vector<TunedRow>& rows, const std::string& name, DispatchTable<typename Call::Function> table)
{
    for (const auto& row : zevra::tunedRows(table)) {
        std::string label = name + "_" + row.kind->name;
        for (char& c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        rows.push_back({label, runsOnThisMachine(row), zevra::test::lacking(row),
                        [label, kernel = row.implementation, portable = zevra::genericRow(table).implementation,
                         span = vectorBytes(row)] { Comparison<Call>(label, kernel, portable, span).run(); }});
    }
}

std::vector<TunedRow> tunedRows()
{
    std::vector<TunedRow> rows;
    forEachElementwiseTable([&]<class Call>(const char* name, DispatchTable<typename Call::Function> table) {
        addTunedRows<Call>(rows, name, table);
    });
    return rows;
}

class ElementwiseKernel : public ::testing::TestWithParam<TunedRow> {};

TEST_P(ElementwiseKernel, MatchesPortableBitForBitAtEveryLengthAndAlignment)
{
    if (!GetParam().runsHere)
        GTEST_SKIP() << GetParam().lacking;
    GetParam().compare();
}

INSTANTIATE_TEST_SUITE_P(TunedRows, ElementwiseKernel, ::testing::ValuesIn(tunedRows()),
                         [](const ::testing::TestParamInfo<TunedRow>& info) { return info.param.name; });

// The rows that stream their outputs beyond the threshold, the generic row and the portable
// AVX2 and AVX-512 ones, with the threshold lowered to 96 bytes, a multiple of the bytes per
// element of every function (3 to 32), so that the lengths of the sweep put the arrays on both sides of it and
// exactly at it, and to 0, where every output streams; each against the generic row that does not stream. The sweep's odd offsets
// put the outputs where the chunks never meet a 16-byte boundary too.
std::vector<TunedRow> streamingRows()
{
    std::vector<TunedRow> rows;
    forEachElementwiseTable([&]<class Call>(const char* name, DispatchTable<typename Call::Function> table) {
        const auto& generic = zevra::genericRow(table);
        for (const auto& row : table) {
            const zevra::RowKind* kind = row.kind;
            if (&row != &generic && kind != &zevra::rows::PortableAVX2 && kind != &zevra::rows::PortableAVX512)
                continue;
            const char* const which = &row == &generic                       ? "_generic"
                                      : kind == &zevra::rows::PortableAVX512 ? "_portable_AVX512"
                                                                             : "_portable_AVX2";
            for (const zevSize threshold : {zevSize(96), zevSize(0)}) {
                const std::string label = std::string(name) + which + "_above_" + std::to_string(threshold);
                rows.push_back({label, runsOnThisMachine(row), zevra::test::lacking(row),
                                [label, kernel = row.implementation, portable = generic.implementation, threshold,
                                 span = std::max<std::size_t>(32, vectorBytes(row))] {
                                    Comparison<Call>(label, kernel, portable, span, threshold).run();
                                }});
            }
        }
    });
    return rows;
}

INSTANTIATE_TEST_SUITE_P(StreamedOutputs, ElementwiseKernel, ::testing::ValuesIn(streamingRows()),
                         [](const ::testing::TestParamInfo<TunedRow>& info) { return info.param.name; });

// The values that break narrow arithmetic, through every row of a table (the generic row too),
// filling arrays so that they pass through every phase: with the arrays one element past a
// 16-byte boundary the first elements go through the peel, most through the vector loop and the
// last through the tail; below one block all of them go through the scalar steps. Each input
// array holds one value throughout; every result must have exactly the bits wanted.
template <class Call>
void expectEverywhere(const char* name, DispatchTable<typename Call::Function> table,
                      std::array<typename Call::Input, Call::inputs.size()> values, typename Call::Output wanted,
                      typename Call::Input multiplier = {})
{
    using In = typename Call::Input;
    using Out = typename Call::Output;
    constexpr std::size_t inputs = Call::inputs.size();
    std::array<GuardedBuffer, inputs> buffers;
    GuardedBuffer resultBuffer;
    for (const auto& row : table) {
        if (runsOnThisMachine(row))
            for (const std::size_t length : {std::size_t(5), longestLengthFor(vectorBytes(row))})
                for (const std::size_t shift : {0, 1}) {
                    std::array<In*, inputs> in{};
                    for (std::size_t k = 0; k < inputs; ++k) {
                        const std::span<In> array = buffers[k].template place<In>(length, k == 0 ? 0 : shift * sizeof(In), Side::end);
                        std::fill(array.begin(), array.end(), values[k]);
                        in[k] = array.data();
                    }
                    Out* result = Call::ownResult ? resultBuffer.place<Out>(length, shift * sizeof(Out), Side::end).data()
                                                  : reinterpret_cast<Out*>(in[1]);
                    describeCrash("%s, %s, length %zu", name, row.kind->name, length);
                    Call::call(row.implementation, in.data(), result, &multiplier, length);
                    for (std::size_t i = 0; i < length; ++i)
                        if (bitsOf(result[i]) != bitsOf(wanted)) {
                            ADD_FAILURE() << name << ", " << row.kind->name << ", length " << length
                                          << ", shifted by " << shift << ": element " << i << " gave " << show(result[i])
                                          << ", not " << show(wanted);
                            break;
                        }
                }
    }
}

TEST(ElementwiseKernelValues, WrapsAndWideResultsInTheVectorLoopAndTheScalarSteps)
{
    using namespace zevra::core;
#define EXPECT_EVERYWHERE(function, Operation, a, b, wanted) \
    expectEverywhere<BinaryCall<Operation, decltype(a), decltype(wanted)>>(#function, zevra::tables::function, {a, b}, wanted)
    // Unsigned widening differences wrap in the output's width.
    EXPECT_EVERYWHERE(zevCore_Subtract_V8uV8u_V16u, Subtract, zev8u(0), zev8u(1), zev16u(65535));
    EXPECT_EVERYWHERE(zevCore_Subtract_V8uV8u_V16u, Subtract, zev8u(3), zev8u(5), zev16u(65534));
    EXPECT_EVERYWHERE(zevCore_Subtract_V16uV16u_V32u, Subtract, zev16u(0), zev16u(1), zev32u(4294967295u));
    EXPECT_EVERYWHERE(zevCore_Subtract_V32uV32u_V64u, Subtract, zev32u(0), zev32u(1), zev64u(18446744073709551615u));
    // Signed widening results are exact; unsigned widening sums carry into the upper half.
    EXPECT_EVERYWHERE(zevCore_Subtract_V8sV8s_V16s, Subtract, zev8s(-128), zev8s(127), zev16s(-255));
    EXPECT_EVERYWHERE(zevCore_Add_V8sV8s_V16s, Add, zev8s(-128), zev8s(-128), zev16s(-256));
    EXPECT_EVERYWHERE(zevCore_Add_V8uV8u_V16u, Add, zev8u(255), zev8u(255), zev16u(510));
    EXPECT_EVERYWHERE(zevCore_Add_V32uV32u_V64u, Add, zev32u(4294967295u), zev32u(1), zev64u(4294967296u));
    EXPECT_EVERYWHERE(zevCore_Subtract_V32sV32s_V64s, Subtract, zev32s(-2147483647 - 1), zev32s(2147483647), zev64s(-4294967295));
    // Products of 8-bit elements: the low byte, and the exact 16-bit products, signed and unsigned.
    EXPECT_EVERYWHERE(zevCore_Multiply_V8uV8u_V8u, Multiply, zev8u(16), zev8u(17), zev8u(16));
    EXPECT_EVERYWHERE(zevCore_Multiply_V8uV8u_V8u, Multiply, zev8u(255), zev8u(255), zev8u(1));
    EXPECT_EVERYWHERE(zevCore_Multiply_V8uV8u_V16u, Multiply, zev8u(255), zev8u(255), zev16u(65025));
    EXPECT_EVERYWHERE(zevCore_Multiply_V8sV8s_V16s, Multiply, zev8s(-128), zev8s(-128), zev16s(16384));
    EXPECT_EVERYWHERE(zevCore_Multiply_V8sV8s_V16s, Multiply, zev8s(-128), zev8s(127), zev16s(-16256));
    // Products of 32-bit elements in 64 bits, signed from zero-extended loads.
    EXPECT_EVERYWHERE(zevCore_Multiply_V32sV32s_V64s, Multiply, zev32s(-1), zev32s(-1), zev64s(1));
    EXPECT_EVERYWHERE(zevCore_Multiply_V32sV32s_V64s, Multiply, zev32s(-2147483647 - 1), zev32s(2147483647), zev64s(-4611686016279904256));
    EXPECT_EVERYWHERE(zevCore_Multiply_V32sV32s_V64s, Multiply, zev32s(-2147483647 - 1), zev32s(-2147483647 - 1), zev64s(4611686018427387904));
    EXPECT_EVERYWHERE(zevCore_Multiply_V32uV32u_V64u, Multiply, zev32u(4294967295u), zev32u(4294967295u), zev64u(18446744065119617025u));
    // Products of 16-bit elements in 32 bits, joined from their low and high halves.
    EXPECT_EVERYWHERE(zevCore_Multiply_V16sV16s_V32s, Multiply, zev16s(-32768), zev16s(-32768), zev32s(1073741824));
    EXPECT_EVERYWHERE(zevCore_Multiply_V16sV16s_V32s, Multiply, zev16s(-32768), zev16s(32767), zev32s(-1073709056));
    EXPECT_EVERYWHERE(zevCore_Multiply_V16uV16u_V32u, Multiply, zev16u(65535), zev16u(65535), zev32u(4294836225u));
    // Same-width products keep their low bits, 64-bit ones too.
    EXPECT_EVERYWHERE(zevCore_Multiply_V16uV16u_V16u, Multiply, zev16u(65535), zev16u(65535), zev16u(1));
    EXPECT_EVERYWHERE(zevCore_Multiply_V32uV32u_V32u, Multiply, zev32u(4294967295u), zev32u(65537), zev32u(4294901759u));
    EXPECT_EVERYWHERE(zevCore_Multiply_V64uV64u_V64u, Multiply, zev64u(0xFFFFFFFF00000001u), zev64u(0xFFFFFFFF00000001u),
                      zev64u(0xFFFFFFFE00000001u));
    EXPECT_EVERYWHERE(zevCore_Multiply_V64uV64u_V64u, Multiply, zev64u(0x123456789ABCDEF1u), zev64u(0xFEDCBA9876543211u),
                      zev64u(0x123456789ABCDEF1u * 0xFEDCBA9876543211u));
    EXPECT_EVERYWHERE(zevCore_Add_V8uV8u_V8u, Add, zev8u(200), zev8u(100), zev8u(44));
#undef EXPECT_EVERYWHERE
}

TEST(ElementwiseKernelValues, NegationWrapsAndFlipsOnlyTheSignBit)
{
    const auto negate = [](const char* name, auto table, auto x, auto wanted) {
        expectEverywhere<NegateCall<decltype(x)>>(name, table, {x}, wanted);
    };
    negate("zevCore_Negate_V8s_V8s", zevra::tables::zevCore_Negate_V8s_V8s, zev8s(-128), zev8s(-128));
    negate("zevCore_Negate_V16s_V16s", zevra::tables::zevCore_Negate_V16s_V16s, zev16s(-32768), zev16s(-32768));
    negate("zevCore_Negate_V32s_V32s", zevra::tables::zevCore_Negate_V32s_V32s, zev32s(-2147483647 - 1), zev32s(-2147483647 - 1));
    negate("zevCore_Negate_V64s_V64s", zevra::tables::zevCore_Negate_V64s_V64s, zev64s(1), zev64s(-1));
    negate("zevCore_Negate_V32f_V32f", zevra::tables::zevCore_Negate_V32f_V32f, 0.0f, -0.0f);
    // A signalling NaN stays signalling, with its payload.
    negate("zevCore_Negate_V32f_V32f", zevra::tables::zevCore_Negate_V32f_V32f, std::bit_cast<zev32f>(0x7F800001u),
           std::bit_cast<zev32f>(0xFF800001u));
    negate("zevCore_Negate_V64f_V64f", zevra::tables::zevCore_Negate_V64f_V64f, -0.0, 0.0);
    negate("zevCore_Negate_V64f_V64f", zevra::tables::zevCore_Negate_V64f_V64f, std::bit_cast<zev64f>(0xFFF0000000001234u),
           std::bit_cast<zev64f>(0x7FF0000000001234u));
}

// (1 + 2^-12)^2 rounds to 1 + 2^-11 before the sum, which then cancels exactly; a fused
// multiply-add would keep the 2^-24 of the exact square.
TEST(ElementwiseKernelValues, MultiplyAddRoundsTheProductBeforeTheSum)
{
    const zev32f a32 = std::bit_cast<zev32f>(0x3F800800u), c32 = std::bit_cast<zev32f>(0xBF801000u);
    expectEverywhere<MultiplyAddCall<zev32f>>("zevCore_MultiplyAdd_V32fV32fV32f_V32f",
                                              zevra::tables::zevCore_MultiplyAdd_V32fV32fV32f_V32f, {a32, a32, c32}, 0.0f);
    expectEverywhere<MultiplyAddScalarCall<zev32f>>("zevCore_MultiplyAdd_V32fS32fIV32f_IV32f",
                                                    zevra::tables::zevCore_MultiplyAdd_V32fS32fIV32f_IV32f, {a32, c32}, 0.0f, a32);
    const zev64f a64 = 1 + 0x1p-27, c64 = -(1 + 0x1p-26);
    expectEverywhere<MultiplyAddCall<zev64f>>("zevCore_MultiplyAdd_V64fV64fV64f_V64f",
                                              zevra::tables::zevCore_MultiplyAdd_V64fV64fV64f_V64f, {a64, a64, c64}, 0.0);
    expectEverywhere<MultiplyAddScalarCall<zev64f>>("zevCore_MultiplyAdd_V64fS64fIV64f_IV64f",
                                                    zevra::tables::zevCore_MultiplyAdd_V64fS64fIV64f_IV64f, {a64, c64}, 0.0, a64);
}

} // namespace
